# On a 32-bit Linux target the C library's file offsets and times are 32-bit
# unless asked otherwise: files past 2 GiB could not be read to their end and
# times past January 2038 would wrap. Every library and program, GoogleTest
# included, is built with the 64-bit ones, so they all agree on the types.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
