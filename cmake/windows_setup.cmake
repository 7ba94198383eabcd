# The Windows setup program, Glimmerwing-<version>-setup.exe in the build folder: makensis
# (Debian's nsis) builds src/host/win32/glimmerwing_setup.nsi with the project's version,
# the vendor, the user's settings key, the .scr as built (stripped in every build but
# Debug), README-Windows.txt and the icon. The target glimmerwing_setup exists where
# makensis is found; scripts/package and the Windows stage build it.
find_program(GLIMMERWING_MAKENSIS makensis)
if(NOT GLIMMERWING_MAKENSIS)
  message(STATUS "No makensis (Debian's nsis): no target glimmerwing_setup")
  return()
endif()

# The settings key from its one home, the settings header: the uninstaller may remove it.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/settings/settings.h _key_line REGEX "kSettingsKeyPath")
string(REPLACE "\\\\" "/" _key_line "${_key_line}")
if(NOT _key_line MATCHES "\"HKEY_CURRENT_USER/(([^\"]+)/[^/\"]+)\"")
  message(FATAL_ERROR "no HKEY_CURRENT_USER key in src/settings/settings.h: '${_key_line}'")
endif()
string(REPLACE "/" "\\" _settings_key "${CMAKE_MATCH_1}")
string(REPLACE "/" "\\" _vendor_key "${CMAKE_MATCH_2}")

set(_script ${PROJECT_SOURCE_DIR}/src/host/win32/glimmerwing_setup.nsi)
set(_icon ${PROJECT_SOURCE_DIR}/src/host/win32/glimmerwing.ico)
set(_readme ${CMAKE_BINARY_DIR}/README-Windows.txt)
set(_setup ${CMAKE_BINARY_DIR}/Glimmerwing-${PROJECT_VERSION}-setup.exe)
add_custom_command(
  OUTPUT ${_setup}
  COMMAND ${GLIMMERWING_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION}
          -DVERSION_QUAD=${GLIMMERWING_VERSION_QUAD} -DPUBLISHER=${CPACK_PACKAGE_VENDOR}
          -DSETTINGS_KEY=${_settings_key} -DVENDOR_KEY=${_vendor_key}
          -DSCR=$<TARGET_FILE:glimmerwing_scr> -DREADME=${_readme} -DICON=${_icon}
          -DOUTFILE=${_setup} ${_script}
  DEPENDS ${_script} ${_icon} ${_readme} glimmerwing_scr
  COMMENT "Building the setup program Glimmerwing-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(glimmerwing_setup DEPENDS ${_setup})
