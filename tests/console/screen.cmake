kestrune_add_test(console_screen_tests
  SOURCES screen_output_test.cpp
  LIBS kestrune_console)
