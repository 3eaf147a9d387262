# What `cmake --install` puts where, and the packages cpack makes of it:
#   Linux    the program in bin and kestrune(1) in share/man/man1; no cpack
#            package: the Debian package is made from debian/ by
#            dpkg-buildpackage, for the architecture it is asked for
#   Windows  a .zip holding kestrune.exe, the user's guide (README.txt), the
#            licence (LICENSE.txt), and an example kest.cfg with its
#            signature files, so the program started from its folder shows a
#            menu; every text in it has CR LF line ends, whatever its line
#            ends in the source tree
#
# The version comes from project() alone: the packages, the manual page and
# the Windows file version all take it from there. Every date and file time
# in a package is that of the last commit (or SOURCE_DATE_EPOCH when it is
# set), so the same commit gives the same bytes wherever it is built.

# kestrune_source_date_epoch(<result>): SOURCE_DATE_EPOCH when set, else the
# time of the last commit, else nothing (outside a git checkout).
function(kestrune_source_date_epoch result)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${result} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
      set(${result} ${epoch} PARENT_SCOPE)
    endif()
  endif()
endfunction()

kestrune_source_date_epoch(KESTRUNE_SOURCE_DATE_EPOCH)
if(KESTRUNE_SOURCE_DATE_EPOCH)
  # string(TIMESTAMP) reads it from the environment.
  set(ENV{SOURCE_DATE_EPOCH} ${KESTRUNE_SOURCE_DATE_EPOCH})
endif()
string(TIMESTAMP KESTRUNE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KESTRUNE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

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
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Before packing, every staged file and folder gets the commit's time.
set(CPACK_KESTRUNE_SOURCE_DATE_EPOCH "${KESTRUNE_SOURCE_DATE_EPOCH}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_file_times.cmake)

# kestrune_windows_text(<source> <name> [CONFIGURE]): installs the text
# <source> into the .zip as <name>, with CR LF line ends as Windows editors
# write them, whatever line ends it has in the source tree (the examples
# have LF, as Linux users write them); with CONFIGURE, its @VARIABLE@
# references replaced. The copy is made at configure time, from the text
# alone, so it is the same wherever it is made.
function(kestrune_windows_text source name)
  set(copy ${PROJECT_BINARY_DIR}/windows-texts/${name})
  if(ARGN STREQUAL "CONFIGURE")
    configure_file(${source} ${copy} @ONLY NEWLINE_STYLE CRLF)
  else()
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${copy} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endif()
  install(FILES ${copy} DESTINATION .)
endfunction()

if(WIN32)
  # The .zip holds one folder of this name; the user's guide names it.
  set(CPACK_PACKAGE_FILE_NAME kestrune-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  install(TARGETS kestrune RUNTIME DESTINATION .)
  kestrune_windows_text(docs/windows-guide.txt README.txt CONFIGURE)
  kestrune_windows_text(LICENSE LICENSE.txt)
  foreach(example kest.cfg plain.sig work.sig quote.sig)
    kestrune_windows_text(examples/${example} ${example})
  endforeach()
  # A release build is stripped at link time; strip would stamp the time it
  # runs into the program's header.
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_zip_order.cmake)
  include(CPack)
  return()
endif()

install(TARGETS kestrune RUNTIME DESTINATION bin COMPONENT program)
# Debian keeps manual pages compressed, without a time stamp. The Debian
# package (debian/, built by dpkg-buildpackage) takes only the program
# component and lets debhelper install the configured page itself.
configure_file(docs/kestrune.1 ${PROJECT_BINARY_DIR}/kestrune.1 @ONLY)
set(kestrune_man_page ${PROJECT_BINARY_DIR}/kestrune.1.gz)
add_custom_command(OUTPUT ${kestrune_man_page}
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/kestrune.1 > ${kestrune_man_page}
  DEPENDS ${PROJECT_BINARY_DIR}/kestrune.1
  VERBATIM)
add_custom_target(kestrune_compressed_docs ALL DEPENDS ${kestrune_man_page})
install(FILES ${kestrune_man_page} DESTINATION share/man/man1 COMPONENT manual)
