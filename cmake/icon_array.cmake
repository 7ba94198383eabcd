# Turns the program's Windows icon (src/host/win32/glimmerwing.ico: 32-bit images with
# alpha, as tools/icongen writes them) into the C++ source of kWindowIcon, the X11
# window's _NET_WM_ICON: for each image its width, its height, then its pixels as
# 0xAARRGGBB, top row first. Runs as a script at build time, so no program of the
# build machine is needed:
#   cmake -DINPUT=glimmerwing.ico -DOUTPUT=window_icon.cpp -P icon_array.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)

# The little-endian number of `bytes` bytes at byte `at`.
function(read_number out at bytes)
  math(EXPR start "${at} * 2")
  math(EXPR end "${start} + ${bytes} * 2")
  if(end GREATER hex_length)
    message(FATAL_ERROR "${INPUT}: cut short at byte ${at}")
  endif()
  set(digits "")
  set(i ${bytes})
  while(i GREATER 0)
    math(EXPR i "${i} - 1")
    math(EXPR byte_start "${start} + ${i} * 2")
    string(SUBSTRING "${hex}" ${byte_start} 2 byte)
    string(APPEND digits ${byte})
  endwhile()
  math(EXPR value "0x${digits}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

read_number(reserved 0 2)
read_number(type 2 2)
read_number(count 4 2)
if(NOT reserved EQUAL 0 OR NOT type EQUAL 1 OR count EQUAL 0)
  message(FATAL_ERROR "${INPUT}: not an icon file")
endif()

set(body "")
set(total 0)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  math(EXPR entry "6 + 16 * ${index}")
  read_number(side ${entry} 1)
  if(side EQUAL 0)
    set(side 256)
  endif()
  math(EXPR offset_at "${entry} + 12")
  read_number(offset ${offset_at} 4)
  read_number(header_size ${offset} 4)
  math(EXPR width_at "${offset} + 4")
  math(EXPR bits_at "${offset} + 14")
  read_number(width ${width_at} 4)
  read_number(bits ${bits_at} 2)
  if(NOT header_size EQUAL 40 OR NOT width EQUAL side OR NOT bits EQUAL 32)
    message(FATAL_ERROR "${INPUT}: image ${index} is not a ${side} by ${side} 32-bit bitmap")
  endif()
  string(APPEND body "    // ${side} by ${side}\n    ${side}, ${side},\n")
  # The bitmap's rows run bottom up, each pixel blue, green, red, alpha.
  math(EXPR row_hex "${side} * 8")
  math(EXPR pixels_at "(${offset} + 40) * 2")
  math(EXPR last_row "${side} - 1")
  foreach(row RANGE ${last_row})
    math(EXPR from_bottom "${last_row} - ${row}")
    math(EXPR start "${pixels_at} + ${from_bottom} * ${row_hex}")
    string(SUBSTRING "${hex}" ${start} ${row_hex} line)
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u, " line "${line}")
    string(STRIP "${line}" line)
    string(APPEND body "    ${line}\n")
  endforeach()
  math(EXPR total "${total} + 2 + ${side} * ${side}")
endforeach()

file(WRITE ${OUTPUT}
  "// The window icon, written by the build from src/host/win32/glimmerwing.ico.\n"
  "#include \"host/x11/window_icon.h\"\n\n"
  "const uint32_t kWindowIcon[${total}] = {\n${body}};\n"
  "const size_t kWindowIconLength = ${total};\n")
