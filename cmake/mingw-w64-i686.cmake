# Cross-builds the 32-bit Windows program with mingw-w64 (i686); the rest is
# as for the 64-bit one.
set(KESTRUNE_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
