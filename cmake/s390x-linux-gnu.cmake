# Cross-builds the Linux program for 64-bit IBM Z, a big-endian machine, with
# Debian's s390x-linux-gnu toolchain; the tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KESTRUNE_CROSS_TRIPLET s390x-linux-gnu)
set(KESTRUNE_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
