# The compact skin for 1024 x 600 panels, staged as the skin folder "compact" beside the
# program: the default skin's XML scaled by skinscale and its images drawn at the same scale by
# skinart, both by the rules of resources/skins/compact/layout.xml. Included from src/app after
# the default skin (it reads _skin_src and _skin_xml).
set(_compact_layout ${PROJECT_SOURCE_DIR}/src/app/resources/skins/compact/layout.xml)
set(_compact_work ${CMAKE_BINARY_DIR}/skinart/compact)
set(_compact_xml_stamp ${_compact_work}/xml.stamp)
add_custom_command(OUTPUT ${_compact_xml_stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${_compact_work}/xml
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:skinscale> ${_compact_layout} ${_skin_src} ${_compact_work}/xml
    COMMAND ${CMAKE_COMMAND} -E touch ${_compact_xml_stamp}
    DEPENDS skinscale ${_compact_layout} ${_skin_xml}
    COMMENT "Scaling the default skin's XML for the compact skin")
add_custom_command(OUTPUT ${_compact_work}/images/knob_s.png
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:skinart> --layout ${_compact_layout} --images ${_compact_work}/images
    DEPENDS skinart ${_compact_layout}
    COMMENT "Drawing the compact skin's images")
set(_compact_stamp ${_compact_work}/staged.stamp)
add_custom_command(OUTPUT ${_compact_stamp}
    COMMAND ${CMAKE_COMMAND} -DSRC=${_compact_work}/xml -DIMAGES=${_compact_work}/images
            -DDEST=$<TARGET_FILE_DIR:n8remote>/gp_skins/compact
            -P ${PROJECT_SOURCE_DIR}/cmake/StageSkin.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_compact_stamp}
    DEPENDS ${_compact_xml_stamp} ${_compact_work}/images/knob_s.png
            ${PROJECT_SOURCE_DIR}/cmake/StageSkin.cmake
    COMMENT "Staging the compact skin")
# Tests that read the staged folder depend on this target.
add_custom_target(n8_compact_skin ALL DEPENDS ${_compact_stamp})
