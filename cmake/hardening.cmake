# The protections a distribution's own build flags give its programs, and
# builds that do not depend on the folder they are made in.
#
# Every Linux build that is not instrumented by a sanitizer gets the stack
# protector, fortified C library calls (when optimising), stack clash
# protection, control-flow protection instructions (CET on x86-64, PAC/BTI
# on ARM64; see below for what the program can claim of them), a
# position-independent program, and relocations made read-only after start-up.
# The Windows program gets what mingw-w64 offers of the same (see
# kestrune_harden_mingw).
option(KESTRUNE_HARDEN "Build with the hardening flags of a distribution" ON)

# kestrune_harden_mingw(): what mingw-w64 offers a Windows program. ASLR and
# DEP always, high-entropy ASLR where the format has room for it (a 32-bit
# program has no high-entropy form), and no link time stamp. The stack
# protector, whose runtime (libssp) is linked in statically, like the rest;
# builds that are not for debugging also get fortified C library calls and
# lose their symbols at link time, since a strip afterwards would stamp its
# own time into the program.
macro(kestrune_harden_mingw)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-insert-timestamp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
  if(KESTRUNE_HARDEN AND NOT kestrune_instrumented)
    # Not for the resource compiler, which takes none of them.
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>"
                        "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:-D_FORTIFY_SOURCE=2>")
    add_link_options(-fstack-protector-strong "$<$<NOT:$<CONFIG:Debug>>:-s>")
  endif()
endmacro()

set(kestrune_instrumented OFF)
if(KESTRUNE_SANITIZE OR KESTRUNE_FUZZERS)
  set(kestrune_instrumented ON)
endif()

# Paths of the source and build folders never reach a binary, so two builds
# of the same sources in two folders give the same bytes.
if(NOT MSVC AND NOT kestrune_instrumented)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
endif()

if(WIN32)
  if(NOT MSVC)
    kestrune_harden_mingw()
  endif()
elseif(KESTRUNE_HARDEN AND NOT kestrune_instrumented)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" kestrune_processor)
  if(kestrune_processor MATCHES "^(x86_64|amd64)$")
    # Our code gets the CET instructions (endbr64 at every branch target).
    # The program claims CET (the IBT and SHSTK marks in its
    # .note.gnu.property) only when every object linked in has them, as the
    # linker decides; Debian 12's C start files (Scrt1.o, crti.o, crtn.o)
    # have none, so the program claims nothing rather than a protection its
    # start-up code lacks.
    add_compile_options(-fcf-protection)
  elseif(kestrune_processor MATCHES "^(aarch64|arm64)$")
    add_compile_options(-mbranch-protection=standard)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# kestrune_link_program(<target>): the C++ runtime goes into the program
# itself. Loading libstdc++ and libgcc_s costs a start more than everything
# the program then does; the C library stays shared.
function(kestrune_link_program target)
  if(NOT WIN32 AND NOT MSVC AND NOT kestrune_instrumented)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
  endif()
endfunction()
