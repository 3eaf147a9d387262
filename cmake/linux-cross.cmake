# The part every Linux cross toolchain shares: Debian's cross compiler for
# KESTRUNE_CROSS_TRIPLET, the target's libraries under /usr/<triplet>, and,
# when the matching qemu user emulator (KESTRUNE_CROSS_QEMU) is installed,
# CTest running the test programs through it with those libraries as its root.
# The toolchain file of each target sets those two names and includes this.
set(CMAKE_SYSTEM_NAME Linux)

set(KESTRUNE_CROSS_ROOT /usr/${KESTRUNE_CROSS_TRIPLET})
find_program(CMAKE_CXX_COMPILER NAMES ${KESTRUNE_CROSS_TRIPLET}-g++ REQUIRED)
# GoogleTest, built from source for the tests, also enables C.
find_program(CMAKE_C_COMPILER NAMES ${KESTRUNE_CROSS_TRIPLET}-gcc REQUIRED)

set(CMAKE_FIND_ROOT_PATH ${KESTRUNE_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KESTRUNE_CROSS_EMULATOR NAMES ${KESTRUNE_CROSS_QEMU} ${KESTRUNE_CROSS_QEMU}-static)
if(KESTRUNE_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRUNE_CROSS_EMULATOR} -L ${KESTRUNE_CROSS_ROOT})
endif()
