# Warnings for our own targets only; third-party headers come in as system includes.
function(n8_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wnon-virtual-dtor -Wcast-align -Wformat=2
                                             -Wimplicit-fallthrough)
    if(N8_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# One library per subsystem folder; sources are every .cpp/.h beside the CMakeLists.
function(n8_add_library target)
    cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _srcs AND NOT ARG_EXTRA)
        # A subsystem whose first sources have not arrived yet.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LIBS})
        return()
    endif()
    add_library(${target} STATIC ${_srcs} ${ARG_EXTRA})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    n8_target_warnings(${target})
endfunction()

# One test program per source folder, each test case registered with CTest.
# SKIP names files of the folder that another target compiles (once, for every user).
function(n8_add_test_dir target)
    cmake_parse_arguments(ARG "" "" "LIBS;SKIP" ${ARGN})
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(_skip IN LISTS ARG_SKIP)
        list(REMOVE_ITEM _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_skip})
    endforeach()
    if(NOT _srcs)
        return()
    endif()
    add_executable(${target} ${_srcs})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} n8testsupport GTest::gmock)
    n8_target_warnings(${target})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
