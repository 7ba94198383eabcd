# The packages, made by CPack from the install rules (cmake/install.cmake): on Linux a
# Debian package, glimmerwing_<version>_<arch>.deb, whose Depends come from the shared
# libraries the programs link (dpkg-shlibdeps); on Windows a .zip with the stripped .scr
# and its instructions, and the setup program (cmake/windows_setup.cmake). scripts/package
# builds them into build/.
set(CPACK_PACKAGE_NAME glimmerwing)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quelmark)
set(CPACK_PACKAGE_CONTACT ${GLIMMERWING_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver of glowing butterflies")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A flock of glowing butterflies drifts through a dark space, steered by\n"
  "three flocking rules, fading in and out and beating their wings, in one of\n"
  "five colour schemes or a cycle of them, with an optional glow. It runs on\n"
  "X11, also as an XScreenSaver hack, and natively on Wayland (sway and other\n"
  "wlroots compositors, KDE Plasma, GNOME), full screen on every monitor or\n"
  "in a window of its own, and has a small settings dialog. The idle launcher\n"
  "glimmerwing-idle starts it once the session has been idle for a while, on\n"
  "desktops without XScreenSaver.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME glimmerwing_${PROJECT_VERSION}_win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Glimmerwing developers <${GLIMMERWING_CONTACT}>")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
endif()
include(CPack)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_setup.cmake)
endif()
