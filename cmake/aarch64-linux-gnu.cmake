# Cross-builds the Linux program for 64-bit ARM with Debian's
# aarch64-linux-gnu toolchain. When qemu-aarch64 is installed, CTest runs the
# test programs through it, with the ARM64 system libraries as its root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KESTRUNE_AARCH64_TRIPLET aarch64-linux-gnu)
set(KESTRUNE_AARCH64_ROOT /usr/${KESTRUNE_AARCH64_TRIPLET})
find_program(CMAKE_CXX_COMPILER NAMES ${KESTRUNE_AARCH64_TRIPLET}-g++ REQUIRED)
# GoogleTest, built from source for the tests, also enables C.
find_program(CMAKE_C_COMPILER NAMES ${KESTRUNE_AARCH64_TRIPLET}-gcc REQUIRED)

set(CMAKE_FIND_ROOT_PATH ${KESTRUNE_AARCH64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KESTRUNE_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(KESTRUNE_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRUNE_QEMU_AARCH64} -L ${KESTRUNE_AARCH64_ROOT})
endif()
