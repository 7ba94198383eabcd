# The configuration dialog in GTK 3: glimmerwing_gtk_dialog, linked into the saver for
# its /c and no-option modes and into the dialog tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

# The dialog's contact line: the distributor's address (the Windows build reads the
# same setting).
if(NOT DEFINED CACHE{GLIMMERWING_CONTACT})
  set(GLIMMERWING_CONTACT "glimmerwing@example.org" CACHE STRING
      "Contact e-mail address shown in the configuration dialog")
endif()
if(GLIMMERWING_CONTACT MATCHES "[\"\\\\\n\r]")
  message(FATAL_ERROR "GLIMMERWING_CONTACT must not hold quotes, backslashes or line breaks")
endif()

add_library(glimmerwing_gtk_dialog STATIC ${CMAKE_CURRENT_LIST_DIR}/config_dialog.cpp)
target_include_directories(glimmerwing_gtk_dialog PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(glimmerwing_gtk_dialog PRIVATE
  "GLIMMERWING_CONTACT=\"${GLIMMERWING_CONTACT}\"")
target_link_libraries(glimmerwing_gtk_dialog PUBLIC glimmerwing_core glimmerwing_posix
                      PkgConfig::GTK3)
