# Turns a binary PGM image of 256 by 256 bytes (data/wing_sprite.pgm) into the C++
# source of the program's array kSpriteImage, row after row as the file holds them.
# Runs as a script at build time, on every build machine (the Windows cross-build too):
#   cmake -DINPUT=image.pgm -DOUTPUT=sprite_image.cpp -P sprite_array.cmake
set(side 256)
math(EXPR pixels "${side} * ${side}")
file(SIZE ${INPUT} size)
math(EXPR header_length "${size} - ${pixels}")
if(header_length LESS 11)
  message(FATAL_ERROR "${INPUT}: too short for a ${side} by ${side} PGM image")
endif()
file(READ ${INPUT} header LIMIT ${header_length})
# The magic, any comment lines, the size and the largest value, each line ending in one
# newline, and the pixels right after.
if(NOT header MATCHES "^P5\n(#[^\n]*\n)*${side} ${side}\n255\n$")
  message(FATAL_ERROR "${INPUT}: not a binary ${side} by ${side} PGM image with values up to 255")
endif()
file(READ ${INPUT} hex OFFSET ${header_length} HEX)
# Sixteen bytes a line.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "\n$" "" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" " 0x\\1," hex "${hex}")
string(REPLACE "\n" "\n   " hex "   ${hex}")
file(WRITE ${OUTPUT}
  "// The wing sprite, written by the build from data/wing_sprite.pgm: 256 by 256 bytes\n"
  "// of luminance, row after row, the first row becoming texture row t = 0.\n"
  "#include \"render/textures.h\"\n\n"
  "const unsigned char kSpriteImage[65536] = {\n${hex}\n};\n")
