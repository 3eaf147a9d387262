# Run by cpack once the files to pack are staged: gives each of them the time
# of the last commit, so the archive records no build time.
if(NOT CPACK_KESTRUNE_SOURCE_DATE_EPOCH)
  return()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KESTRUNE_SOURCE_DATE_EPOCH})
# A .zip records local times: UTC makes them the same in every time zone.
set(ENV{TZ} UTC0)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path ${staged} ${CPACK_TEMPORARY_DIRECTORY})
  execute_process(COMMAND touch -h -d @${CPACK_KESTRUNE_SOURCE_DATE_EPOCH} ${path})
endforeach()
