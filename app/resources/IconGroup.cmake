# orvanta_icon_group_rc(ICO OUT FIRST_ID): writes a resource script holding the images of the
# .ico file ICO as raw RT_ICON resources numbered FIRST_ID, FIRST_ID + 1, ... and the group
# that lists them as raw RT_GROUP_ICON 1. windres's ICON statement would number the images
# 1, 2, 3 itself. Runs when CMake configures, again whenever ICO changes.

# Bytes [offset, offset + count) of the hex string as 16-bit little-endian words for a raw
# resource block (every image and the group have an even size).
function(_orv_hex_words hex offset count out)
  math(EXPR from "${offset} * 2")
  math(EXPR length "${count} * 2")
  string(SUBSTRING "${hex}" ${from} ${length} bytes)
  string(REGEX REPLACE "(..)(..)" "0x\\2\\1," words "${bytes}")
  string(REGEX REPLACE "((0x....,){12})" "\\1\n " words "${words}")
  string(REGEX REPLACE ",[ \n]*$" "" words "${words}")
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

function(_orv_hex_value hex offset size out)  # little-endian unsigned integer
  set(value 0)
  math(EXPR i "${offset} + ${size} - 1")
  while(i GREATER_EQUAL offset)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
    math(EXPR i "${i} - 1")
  endwhile()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(orvanta_icon_group_rc ico out first_id)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ico})
  file(READ ${ico} hex HEX)
  _orv_hex_value("${hex}" 4 2 count)
  math(EXPR group_size "6 + 14 * ${count}")
  set(rc "// Written by app/resources/IconGroup.cmake from ${ico}.\n")
  # The group: the file's header, then each entry with its image's number for its offset.
  _orv_hex_words("${hex}" 0 6 group)
  math(EXPR last "${count} - 1")
  foreach(k RANGE 0 ${last})
    math(EXPR entry "6 + 16 * ${k}")
    _orv_hex_words("${hex}" ${entry} 12 head)
    math(EXPR id "${first_id} + ${k}")
    string(APPEND group ",\n ${head}, ${id}")
    math(EXPR size_at "${entry} + 8")
    math(EXPR offset_at "${entry} + 12")
    _orv_hex_value("${hex}" ${size_at} 4 size)
    _orv_hex_value("${hex}" ${offset_at} 4 offset)
    _orv_hex_words("${hex}" ${offset} ${size} image)
    string(APPEND rc "${id} 3  // RT_ICON, ${size} bytes\nBEGIN\n ${image}\nEND\n\n")
  endforeach()
  string(APPEND rc "1 14  // RT_GROUP_ICON, ${group_size} bytes\nBEGIN\n ${group}\nEND\n")
  file(WRITE ${out}.new "${rc}")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
endfunction()
