# What `cmake --install` puts where, and the packages cpack makes of it:
#   Linux    a Debian package: the program in /usr/bin, kestrune(1), the
#            README and the copyright in /usr/share/doc/kestrune
#   Windows  a .zip holding kestrune.exe and the README
# The Debian architecture is the target's, not the build machine's, so a
# cross build packages for the machine it builds for.
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "The Kestrune developers")
set(CPACK_PACKAGE_CONTACT "The Kestrune developers <kestrune@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "append a signature chosen from a menu to a text file")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrune shows a numbered menu of the signatures listed in kest.cfg and appends\n\
the chosen signature block to the text file named on its command line. It draws\n\
in the terminal it runs in and behaves the same as in a Windows console.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS kestrune RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kestrune-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  include(CPack)
  return()
endif()

install(TARGETS kestrune RUNTIME DESTINATION bin)
# Debian keeps manual pages compressed.
set(kestrune_man_page ${PROJECT_BINARY_DIR}/kestrune.1.gz)
add_custom_command(OUTPUT ${kestrune_man_page}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/kestrune.1 ${PROJECT_BINARY_DIR}
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/kestrune.1
  DEPENDS docs/kestrune.1
  COMMENT "Compressing kestrune(1)")
add_custom_target(kestrune_man_page ALL DEPENDS ${kestrune_man_page})
install(FILES ${kestrune_man_page} DESTINATION share/man/man1)
install(FILES README.md docs/copyright DESTINATION share/doc/kestrune)

# The Debian name of the target's architecture.
function(kestrune_debian_architecture result)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
  if(processor MATCHES "^(x86_64|amd64)$")
    set(${result} amd64 PARENT_SCOPE)
  elseif(processor MATCHES "^(aarch64|arm64)$")
    set(${result} arm64 PARENT_SCOPE)
  elseif(processor MATCHES "^i[3-6]86$")
    set(${result} i386 PARENT_SCOPE)
  elseif(processor MATCHES "^arm")
    set(${result} armhf PARENT_SCOPE)
  else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE host
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${result} ${host} PARENT_SCOPE)
  endif()
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kestrune_1.0.0-1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
kestrune_debian_architecture(kestrune_architecture)
set(KESTRUNE_DEB_ARCHITECTURE ${kestrune_architecture} CACHE STRING
    "Debian architecture of the package; the target's by default")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KESTRUNE_DEB_ARCHITECTURE})
# dpkg-shlibdeps reads the libraries of the build machine's own
# architecture, so a cross build names its few dependencies itself.
find_program(KESTRUNE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CMAKE_CROSSCOMPILING OR NOT KESTRUNE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
