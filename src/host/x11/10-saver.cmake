# The saver program: build/bin/glimmerwing (Xlib window, GLX context, event loop, and
# the GTK dialog of 20-dialog.cmake for its configuration modes).
find_package(X11 REQUIRED)
set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
add_executable(glimmerwing
  ${CMAKE_CURRENT_LIST_DIR}/saver_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_saver_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_event_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_platform.cpp)
target_include_directories(glimmerwing PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(glimmerwing PRIVATE glimmerwing_core glimmerwing_posix glimmerwing_gtk_dialog
                      X11::X11 OpenGL::GL)
