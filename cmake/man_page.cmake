# Writes the man page SOURCE to OUTPUT with VERSION as the version in its title line
# (.TH NAME SECTION DATE "Glimmerwing VERSION" ...), so the page follows the project.
file(READ ${SOURCE} page)
string(REGEX REPLACE "(\n?\\.TH [^\n]*\"Glimmerwing )[^\"]*\"" "\\1${VERSION}\"" page "${page}")
if(NOT page MATCHES "\\.TH [^\n]*\"Glimmerwing ${VERSION}\"")
  message(FATAL_ERROR "${SOURCE}: no title line with \"Glimmerwing VERSION\" to set")
endif()
file(WRITE ${OUTPUT} "${page}")
