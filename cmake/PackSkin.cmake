# Packs a staged skin folder into a ".skin" file with the skin packer. A packed skin holds
# plain files only, so the folder is first laid out flat in WORK: its images/ files move up
# beside skin.xml and the XML's file="images/NAME" references become file="NAME".
#   cmake -DSRC=<staged skin folder> -DWORK=<scratch folder> -DPACKER=<packer program>
#         -DOUT=<packed file> -P PackSkin.cmake

foreach(var SRC WORK PACKER OUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "PackSkin.cmake: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB _top LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
foreach(_name IN LISTS _top)
    if(IS_DIRECTORY ${SRC}/${_name})
        if(NOT _name STREQUAL "images")
            message(FATAL_ERROR "PackSkin.cmake: ${SRC} holds the folder ${_name}; only images/ "
                                "is laid out flat")
        endif()
    elseif(_name MATCHES "\\.xml$")
        file(READ ${SRC}/${_name} _text)
        string(REPLACE "file=\"images/" "file=\"" _text "${_text}")
        file(WRITE ${WORK}/${_name} "${_text}")
    else()
        file(COPY ${SRC}/${_name} DESTINATION ${WORK})
    endif()
endforeach()
file(GLOB _images RELATIVE ${SRC}/images ${SRC}/images/*)
foreach(_image IN LISTS _images)
    if(EXISTS ${WORK}/${_image})
        message(FATAL_ERROR "PackSkin.cmake: images/${_image} clashes with a top-level file")
    endif()
    file(COPY ${SRC}/images/${_image} DESTINATION ${WORK})
endforeach()

# A sanitized build's packer must not fail the build over Qt's allocations kept until exit.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                        ${PACKER} -p -d ${WORK} -f ${OUT}
                RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "PackSkin.cmake: packing ${SRC} failed: ${_err}")
endif()
