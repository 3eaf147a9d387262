# Windows only: the Win32 back ends on the real console and file API, and
# the program's files layer and whole runs on top of them. The console
# tests need a console: without one they are skipped.
kestrune_add_test(win32_platform_tests
  SOURCES win32_file_system_test.cpp win32_console_records_test.cpp win32_console_test.cpp
          win32_console_setup_test.cpp
  LIBS kestrune_platform)
kestrune_add_test(win32_program_tests
  SOURCES win32_file_channels_test.cpp win32_whole_run_test.cpp win32_target_path_test.cpp
  LIBS kestrune_frame)
