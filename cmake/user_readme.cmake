# Writes the README that is installed: SOURCE (README.md) to OUTPUT without the
# developer's part, every block from a "<!-- developer -->" line through its
# "<!-- /developer -->" line. An installed copy has no source tree beside it, so a
# marker left unpaired, a scripts/ command outside the blocks, or a link to a docs/ file
# that is not in BESIDE (the docs/ files installed next to it) fails the build.
#   cmake -DSOURCE=README.md -DOUTPUT=build/doc/README.md -DBESIDE=docs/a.png,docs/b.png
#         -P user_readme.cmake
cmake_minimum_required(VERSION 3.25)
set(_begin "<!-- developer -->\n")
set(_end "<!-- /developer -->\n")
string(LENGTH "${_begin}" _begin_length)
string(LENGTH "${_end}" _end_length)

file(READ ${SOURCE} _rest)
set(_kept "")
while(TRUE)
  string(FIND "${_rest}" "${_begin}" _at)
  string(FIND "${_rest}" "${_end}" _close)
  if(_at EQUAL -1)
    if(NOT _close EQUAL -1)
      message(FATAL_ERROR "${SOURCE}: \"<!-- /developer -->\" without its opening line")
    endif()
    string(APPEND _kept "${_rest}")
    break()
  endif()
  if(_close EQUAL -1 OR _close LESS _at)
    message(FATAL_ERROR "${SOURCE}: \"<!-- developer -->\" without its closing line, or "
                        "a closing line before it")
  endif()
  string(SUBSTRING "${_rest}" 0 ${_at} _before)
  math(EXPR _inner_at "${_at} + ${_begin_length}")
  math(EXPR _inner_length "${_close} - ${_inner_at}")
  string(SUBSTRING "${_rest}" ${_inner_at} ${_inner_length} _inner)
  if(_inner MATCHES "<!-- developer -->")
    message(FATAL_ERROR "${SOURCE}: a developer block inside another")
  endif()
  math(EXPR _after "${_close} + ${_end_length}")
  string(SUBSTRING "${_rest}" ${_after} -1 _rest)
  string(APPEND _kept "${_before}")
endwhile()

# The blank lines a block at the end leaves behind.
string(REGEX REPLACE "\n\n+$" "\n" _kept "${_kept}")
if(_kept MATCHES "scripts/")
  message(FATAL_ERROR "${SOURCE}: a scripts/ command outside the developer blocks; an "
                      "installed README has no scripts beside it")
endif()
string(REPLACE "," ";" _beside "${BESIDE}")
# "(docs/...", not "](docs/...": a "]" would keep the list from splitting.
string(REGEX MATCHALL "\\(docs/[^)#]*" _links "${_kept}")
foreach(_link IN LISTS _links)
  string(SUBSTRING "${_link}" 1 -1 _target)
  if(NOT _target IN_LIST _beside)
    message(FATAL_ERROR "${SOURCE}: a link to ${_target} outside the developer blocks; it is "
                        "not installed beside the README")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${_kept}")
