# Runs the sprite generator and fails when its output differs from the committed file.
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "glimmerwing-spritegen failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "src/render/sprite_image.cpp is out of date: regenerate it with "
                      "glimmerwing-spritegen > src/render/sprite_image.cpp")
endif()
