# The configuration dialog in GTK 3: glimmerwing_gtk_dialog, linked into the saver for
# its /c and no-option modes and into the dialog tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

include(${PROJECT_SOURCE_DIR}/cmake/contact.cmake)

add_library(glimmerwing_gtk_dialog STATIC ${CMAKE_CURRENT_LIST_DIR}/config_dialog.cpp)
target_include_directories(glimmerwing_gtk_dialog PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(glimmerwing_gtk_dialog PRIVATE
  "GLIMMERWING_CONTACT=\"${GLIMMERWING_CONTACT}\"")
target_link_libraries(glimmerwing_gtk_dialog PUBLIC glimmerwing_core glimmerwing_posix
                      PkgConfig::GTK3)
