kestrune_add_test(console_input_tests
  SOURCES key_polling_test.cpp reply_entry_test.cpp
  LIBS kestrune_console)
