# The version and contact line every program and resource shows, generated into one
# header (glimmerwing_build_info.h) that every target of the project can include.
include(${CMAKE_CURRENT_LIST_DIR}/contact.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_info.h.in
               ${CMAKE_BINARY_DIR}/generated/glimmerwing_build_info.h @ONLY)
target_include_directories(glimmerwing_options INTERFACE ${CMAKE_BINARY_DIR}/generated)
