# Installation, for `cmake --install` and the Debian package alike: the saver into the
# distribution's XScreenSaver hack folder with a link to it in bin/, its settings
# description for the XScreenSaver settings program, the idle launcher in bin/ with its
# systemd user unit (disabled until a user enables it), the man pages (compressed, with
# the project version), the desktop entry that desktop screen-saver front ends read and
# the settings dialog's entry for the desktop's menu, and the README's part for users
# (cmake/user_readme.cmake) with the copyright file and the change log. On Windows: the
# .scr and a text on installing it.
# On Windows the saver and its instructions, the contents of the .zip.
if(WIN32)
  install(TARGETS glimmerwing_scr RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows-readme.txt.in
                 ${CMAKE_BINARY_DIR}/README-Windows.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README-Windows.txt DESTINATION .)
  return()
endif()

set(GLIMMERWING_HACKDIR "libexec/xscreensaver" CACHE STRING
    "Folder for XScreenSaver hacks, relative to the install prefix or absolute")
set(GLIMMERWING_DOCDIR "share/doc/glimmerwing")

if(TARGET glimmerwing)
  install(TARGETS glimmerwing RUNTIME DESTINATION ${GLIMMERWING_HACKDIR})
  # bin/glimmerwing is a link to the hack, not a second copy: relative when the hack
  # folder is under the prefix, so the tree can be moved (or packaged) whole.
  if(IS_ABSOLUTE "${GLIMMERWING_HACKDIR}")
    set(_hack_target "${GLIMMERWING_HACKDIR}/glimmerwing")
  else()
    file(RELATIVE_PATH _hack_target /prefix/bin /prefix/${GLIMMERWING_HACKDIR}/glimmerwing)
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
  file(CREATE_LINK ${_hack_target} ${CMAKE_BINARY_DIR}/install-links/glimmerwing SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install-links/glimmerwing DESTINATION bin)
endif()

if(TARGET glimmerwing-idle)
  install(TARGETS glimmerwing-idle RUNTIME DESTINATION bin)
  # The unit names the launcher by the prefix it is installed under (the package's /usr
  # too, which CPack gives at install time), so it is written then.
  set(_unit ${CMAKE_BINARY_DIR}/systemd/glimmerwing-idle.service)
  install(CODE "
    set(GLIMMERWING_IDLE_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/glimmerwing-idle\")
    configure_file(${PROJECT_SOURCE_DIR}/data/glimmerwing-idle.service.in ${_unit} @ONLY)")
  install(FILES ${_unit} DESTINATION lib/systemd/user)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/data/glimmerwing.xml DESTINATION share/xscreensaver/config)
install(FILES ${PROJECT_SOURCE_DIR}/data/glimmerwing.desktop
        DESTINATION share/applications/screensavers)
install(FILES ${PROJECT_SOURCE_DIR}/data/glimmerwing-settings.desktop DESTINATION share/applications)

# The man pages with the project version in their title lines, gzip'ed without a time
# stamp: glimmerwing(6) and glimmerwing-idle(1).
find_program(GLIMMERWING_GZIP gzip REQUIRED)
foreach(_page glimmerwing.6 glimmerwing-idle.1)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" _section ${_page})
  string(REPLACE "." "_" _target ${_page})
  set(_man_page ${CMAKE_BINARY_DIR}/man/${_page})
  add_custom_command(
    OUTPUT ${_man_page}.gz
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/data/${_page} -DOUTPUT=${_man_page}
            -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/man_page.cmake
    COMMAND ${GLIMMERWING_GZIP} -9 -n -f ${_man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/${_page} ${CMAKE_CURRENT_LIST_DIR}/man_page.cmake
    COMMENT "Compressing the man page ${_page}")
  add_custom_target(man_page_${_target} ALL DEPENDS ${_man_page}.gz)
  install(FILES ${_man_page}.gz DESTINATION share/man/man${_section})
endforeach()

# The change log in Debian's format (the package is native: its version is the
# project's), gzip'ed like the man page.
set(_changelog ${CMAKE_BINARY_DIR}/doc/changelog)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${_changelog} @ONLY)
add_custom_command(
  OUTPUT ${_changelog}.gz
  COMMAND ${GLIMMERWING_GZIP} -9 -n -c ${_changelog} > ${_changelog}.gz
  DEPENDS ${_changelog}
  COMMENT "Compressing the change log")
add_custom_target(glimmerwing_changelog ALL DEPENDS ${_changelog}.gz)

# The README's part for users: README.md without its developer blocks, with the pictures
# it shows installed beside it under the same relative names.
set(_user_readme ${CMAKE_BINARY_DIR}/doc/README.md)
set(_readme_pictures docs/glimmerwing.png docs/dialog.png)
string(JOIN "," _beside ${_readme_pictures})
add_custom_command(
  OUTPUT ${_user_readme}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${_user_readme}
          -DBESIDE=${_beside} -P ${CMAKE_CURRENT_LIST_DIR}/user_readme.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/user_readme.cmake
  COMMENT "Writing the installed README without its developer part")
add_custom_target(glimmerwing_user_readme ALL DEPENDS ${_user_readme})

install(FILES ${_user_readme} ${PROJECT_SOURCE_DIR}/data/copyright ${_changelog}.gz
        DESTINATION ${GLIMMERWING_DOCDIR})
list(TRANSFORM _readme_pictures PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE _picture_files)
install(FILES ${_picture_files} DESTINATION ${GLIMMERWING_DOCDIR}/docs)
