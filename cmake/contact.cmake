# The dialog's contact line: the distributor's e-mail address, one build setting read by
# the Linux dialog and the Windows resource script alike.
if(NOT DEFINED CACHE{GLIMMERWING_CONTACT})
  set(GLIMMERWING_CONTACT "glimmerwing@example.org" CACHE STRING
      "Contact e-mail address shown in the configuration dialog")
endif()
# It is pasted into a C string and a resource script: nothing that could end either.
if(GLIMMERWING_CONTACT MATCHES "[\"\\\\\n\r]")
  message(FATAL_ERROR "GLIMMERWING_CONTACT must not hold quotes, backslashes or line breaks")
endif()
