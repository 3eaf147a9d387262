# Cross-builds the Linux program for 32-bit ARM with hardware floating point
# (Debian's armhf, as on a Raspberry Pi) with the arm-linux-gnueabihf
# toolchain; the tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(KESTRUNE_CROSS_TRIPLET arm-linux-gnueabihf)
set(KESTRUNE_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
