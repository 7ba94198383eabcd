# Runs a generator and fails when what it writes differs from the committed file:
#   cmake -DGENERATOR=program -DCOMMITTED=path/in/the/tree -DSOURCE_DIR=tree
#         -DOUTPUT=scratch/file -P check_generated.cmake
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
get_filename_component(name ${GENERATOR} NAME)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SOURCE_DIR}/${COMMITTED}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is out of date: write it again with "
                      "build/bin/${name} > ${COMMITTED}")
endif()
