if(NOT WIN32)
  kestrune_add_test(terminal_tests
    SOURCES
      idle_wait_test.cpp
      key_decoder_test.cpp
      screen_renderer_test.cpp
      terminal_console_test.cpp
      terminal_modes_test.cpp
      terminal_command_line_test.cpp
      terminal_process_test.cpp
      write_all_test.cpp
    LIBS kestrune_platform kestrune_frame)
endif()
