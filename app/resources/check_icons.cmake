# Draws the icons afresh into WORK_DIR and fails, naming the file, when a committed one differs.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${GENERATOR} ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generate_icons failed: ${status}")
endif()
foreach(name orvanta.ico orvanta-16.png orvanta-24.png orvanta-32.png orvanta-48.png orvanta-256.png
             icon_pixels.cpp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${name} ${WORK_DIR}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${SOURCE_DIR}/${name} is not what generate_icons draws now "
                        "(${WORK_DIR}/${name}); rebuild the orv_icon_assets target")
  endif()
endforeach()
