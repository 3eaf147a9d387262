kestrune_add_test(memory_console_tests
  SOURCES memory_console_test.cpp
  LIBS kestrune_platform)
