# Cross-builds the Linux program for 64-bit ARM with Debian's
# aarch64-linux-gnu toolchain; the tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KESTRUNE_CROSS_TRIPLET aarch64-linux-gnu)
set(KESTRUNE_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
