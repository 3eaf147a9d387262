# Windows only: the Win32 back ends on the real console and file API. The
# console tests need a console: without one they are skipped.
kestrune_add_test(win32_platform_tests
  SOURCES win32_file_system_test.cpp win32_console_records_test.cpp win32_console_test.cpp
          win32_console_setup_test.cpp
  LIBS kestrune_platform)
# The in-memory console against a real console screen buffer, script by
# script. Needs a console too.
kestrune_add_test(win32_console_model_tests
  SOURCES win32_console_model_test.cpp
  LIBS kestrune_screen_scripts)
# Whole runs on the Win32 file system that only Windows command lines show.
kestrune_add_test(win32_program_tests
  SOURCES win32_target_path_test.cpp
  LIBS kestrune_frame)
