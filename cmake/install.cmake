# Installation: the saver into the distribution's XScreenSaver hack folder and bin/,
# its settings description for the XScreenSaver settings program, and the man page.
set(GLIMMERWING_HACKDIR "libexec/xscreensaver" CACHE STRING
    "Folder for XScreenSaver hacks, relative to the install prefix or absolute")

if(TARGET glimmerwing)
  install(TARGETS glimmerwing RUNTIME DESTINATION ${GLIMMERWING_HACKDIR})
  install(TARGETS glimmerwing RUNTIME DESTINATION bin)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/glimmerwing.xml DESTINATION share/xscreensaver/config)
install(FILES ${PROJECT_SOURCE_DIR}/data/glimmerwing.6 DESTINATION share/man/man6)
