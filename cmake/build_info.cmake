# The version and contact line every program and resource shows, generated into one
# header (glimmerwing_build_info.h) that every target of the project can include, and
# the four-number form of the version that Windows manifests and the setup program take.
include(${CMAKE_CURRENT_LIST_DIR}/contact.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_info.h.in
               ${CMAKE_BINARY_DIR}/generated/glimmerwing_build_info.h @ONLY)
target_include_directories(glimmerwing_options INTERFACE ${CMAKE_BINARY_DIR}/generated)
string(CONCAT GLIMMERWING_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.
              ${PROJECT_VERSION_PATCH}.0)
