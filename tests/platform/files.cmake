# The file calls: one contract for the in-memory file system and this OS's
# own, and what only one of them shows.
kestrune_add_test(file_system_tests
  SOURCES file_system_contract_test.cpp memory_file_system_test.cpp
  LIBS kestrune_platform)
if(NOT WIN32)
  kestrune_add_test(posix_file_system_tests
    SOURCES posix_file_system_test.cpp
    LIBS kestrune_platform)
endif()
