# Runs the sprite generator and fails when its output differs from the committed image.
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "glimmerwing-spritegen failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "data/wing_sprite.pgm is out of date: write it again with "
                      "glimmerwing-spritegen > data/wing_sprite.pgm")
endif()
