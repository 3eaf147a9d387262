# POSIX back ends: the terminal console, the file system, the process.
target_sources(kestrune_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/posix_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_page_437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signal_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_all.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_native.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_descriptors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_file_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/repainting_file_system.cpp)
