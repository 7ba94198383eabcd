# The XScreenSaver hack modes of the saver program (-root, -window-id).
target_sources(glimmerwing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/x11_hack_window.cpp)
