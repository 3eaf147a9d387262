# Cross-builds the Windows program with mingw-w64, 64-bit unless a wrapper
# (cmake/mingw-w64-i686.cmake) asks for another processor first. Everything
# is linked statically, so kestrune.exe and the test programs run alone.
# When Wine is installed, CTest runs the test programs through it, each with
# a console of its own (scripts/wine-console.sh) where `script` is at hand.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT KESTRUNE_MINGW_PROCESSOR)
  set(KESTRUNE_MINGW_PROCESSOR x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${KESTRUNE_MINGW_PROCESSOR})

set(KESTRUNE_MINGW_TRIPLET ${KESTRUNE_MINGW_PROCESSOR}-w64-mingw32)
find_program(CMAKE_CXX_COMPILER
  NAMES ${KESTRUNE_MINGW_TRIPLET}-g++-posix ${KESTRUNE_MINGW_TRIPLET}-g++-win32
        ${KESTRUNE_MINGW_TRIPLET}-g++
  REQUIRED)
# GoogleTest, built from source for the tests, also enables C.
find_program(CMAKE_C_COMPILER
  NAMES ${KESTRUNE_MINGW_TRIPLET}-gcc-posix ${KESTRUNE_MINGW_TRIPLET}-gcc-win32
        ${KESTRUNE_MINGW_TRIPLET}-gcc
  REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KESTRUNE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRUNE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's `wine` starts 32-bit Wine whenever it is installed, so a 64-bit
# build looks for the 64-bit loader first (in /usr/lib/wine on Debian).
if(KESTRUNE_MINGW_PROCESSOR STREQUAL "x86_64")
  find_program(KESTRUNE_WINE NAMES wine64 wine HINTS /usr/lib/wine)
else()
  find_program(KESTRUNE_WINE NAMES wine HINTS /usr/lib/wine)
endif()
find_program(KESTRUNE_SCRIPT_COMMAND script)
if(KESTRUNE_WINE AND KESTRUNE_SCRIPT_COMMAND)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-console.sh
                                    ${KESTRUNE_WINE})
elseif(KESTRUNE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRUNE_WINE})
endif()
