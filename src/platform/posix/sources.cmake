# POSIX back ends: the terminal console, the file system, the process.
target_sources(kestrune_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/posix_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_file_system.cpp)
