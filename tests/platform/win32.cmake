# Windows only: the Win32 back ends on the real console and file API.
kestrune_add_test(win32_platform_tests
  SOURCES win32_file_system_test.cpp
  LIBS kestrune_platform)
