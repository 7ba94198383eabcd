# Runs the icon generator and fails when its output differs from the committed icon.
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "glimmerwing-icongen failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "src/host/win32/glimmerwing.ico is out of date: redraw it with "
                      "build/bin/glimmerwing-icongen > src/host/win32/glimmerwing.ico")
endif()
