# The contact line of both dialogs and the package's maintainer: the e-mail address of
# whoever distributes the saver. The default is a reserved example domain, so a build
# that does not set it says so at configure time.
include_guard(GLOBAL)
set(GLIMMERWING_CONTACT_DEFAULT "glimmerwing@example.org")
if(NOT DEFINED CACHE{GLIMMERWING_CONTACT})
  set(GLIMMERWING_CONTACT "${GLIMMERWING_CONTACT_DEFAULT}" CACHE STRING
      "Distributor's e-mail address: the dialogs' contact line and the package maintainer")
endif()
# One address, pasted into a C string and a resource script: nothing that could end either.
if(NOT GLIMMERWING_CONTACT MATCHES "^[^\"\\\\\n\r @<>]+@[^\"\\\\\n\r @<>]+$")
  message(FATAL_ERROR "GLIMMERWING_CONTACT must be one e-mail address (name@domain), "
                      "without quotes, backslashes, spaces or line breaks: '${GLIMMERWING_CONTACT}'")
endif()
if(GLIMMERWING_CONTACT STREQUAL GLIMMERWING_CONTACT_DEFAULT)
  message(STATUS "Contact line: ${GLIMMERWING_CONTACT} (a placeholder; distributors set "
                 "-DGLIMMERWING_CONTACT=their address)")
endif()
