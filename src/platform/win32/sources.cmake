# Win32 back ends: the real console, the file API, the process.
target_sources(kestrune_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_file_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_native_platform.cpp)
