# Stages a skin folder from its XML in the tree and images drawn at build time, and writes a
# Qt resource file listing it, so that the same files become both the installed skin folder
# and the built-in skin.
#   cmake -DSRC=<folder of *.xml> -DIMAGES=<drawn images> -DDEST=<skin folder to fill>
#         [-DQRC=<resource file to write> -DPREFIX=<resource folder, e.g. skins/default>]
#         -P StageSkin.cmake
# Only the images the XML names (file="images/NAME.png") are copied, each with its "@2x" twin
# when one was drawn; an image the XML names but nobody drew stops the build here rather than
# as an ERROR line at start-up.

foreach(var SRC IMAGES DEST)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "StageSkin.cmake: ${var} is not set")
    endif()
endforeach()

file(GLOB _xml_files RELATIVE ${SRC} ${SRC}/*.xml)
if(NOT _xml_files)
    message(FATAL_ERROR "StageSkin.cmake: no skin XML in ${SRC}")
endif()

set(_images)
foreach(_xml IN LISTS _xml_files)
    file(READ ${SRC}/${_xml} _text)
    string(REGEX MATCHALL "file=\"[^\"]+\"" _refs "${_text}")
    foreach(_ref IN LISTS _refs)
        string(REGEX REPLACE "^file=\"(.+)\"$" "\\1" _file "${_ref}")
        if(NOT _file MATCHES "^images/[A-Za-z0-9_]+\\.png$")
            message(FATAL_ERROR "StageSkin.cmake: ${_xml} names \"${_file}\"; skin images are "
                                "images/NAME.png, drawn by skinart")
        endif()
        list(APPEND _images ${_file})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES _images)

# A fresh folder each time: an image the XML no longer names must not linger.
file(REMOVE_RECURSE ${DEST})
file(MAKE_DIRECTORY ${DEST}/images)
set(_staged)
foreach(_xml IN LISTS _xml_files)
    file(COPY ${SRC}/${_xml} DESTINATION ${DEST})
    list(APPEND _staged ${_xml})
endforeach()
foreach(_file IN LISTS _images)
    get_filename_component(_name ${_file} NAME_WE)
    if(NOT EXISTS ${IMAGES}/${_name}.png)
        message(FATAL_ERROR "StageSkin.cmake: the skin names ${_file}, which skinart does not "
                            "draw (looked in ${IMAGES})")
    endif()
    file(COPY ${IMAGES}/${_name}.png DESTINATION ${DEST}/images)
    list(APPEND _staged images/${_name}.png)
    if(EXISTS ${IMAGES}/${_name}@2x.png)
        file(COPY ${IMAGES}/${_name}@2x.png DESTINATION ${DEST}/images)
        list(APPEND _staged images/${_name}@2x.png)
    endif()
endforeach()

if(NOT DEFINED QRC)
    return()
endif()
set(_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
foreach(_file IN LISTS _staged)
    string(APPEND _qrc "    <file alias=\"${PREFIX}/${_file}\">${DEST}/${_file}</file>\n")
endforeach()
string(APPEND _qrc "</qresource>\n</RCC>\n")
file(WRITE ${QRC} "${_qrc}")
