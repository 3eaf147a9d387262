# Run by cpack once it has made a .zip: packs the staged files again with
# Info-ZIP's zip, in the order of their names and without the packer's user
# and group ids. CPack takes the files in the order the file system lists
# them and records whose they are, so the same files would give other bytes
# in another folder or for another user.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
find_program(KESTRUNE_ZIP zip)
if(NOT KESTRUNE_ZIP)
  message(FATAL_ERROR "zip (Debian package zip) is needed to make the .zip reproducible")
endif()
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
file(GLOB_RECURSE files RELATIVE ${parent} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT files)
# Each file's time is the commit's (package_file_times.cmake), kept in the
# archive as a local time: UTC makes it the same in every time zone.
set(ENV{TZ} UTC0)
foreach(package ${CPACK_PACKAGE_FILES})
  file(REMOVE ${package})
  # -X: no extra fields (user ids, access times); -D: no folder entries.
  execute_process(COMMAND ${KESTRUNE_ZIP} -X -D -q -9 ${package} ${files}
                  WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "zip could not pack ${package}: ${failed}")
  endif()
endforeach()
