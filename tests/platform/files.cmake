kestrune_add_test(file_system_tests
  SOURCES memory_file_system_test.cpp
  LIBS kestrune_platform)
if(NOT WIN32)
  kestrune_add_test(posix_file_system_tests
    SOURCES posix_file_system_test.cpp
    LIBS kestrune_platform)
endif()
