# mvt_library(NAME folder-lib LIBS ...): one static library from every .cpp/.h of the calling folder.
function(mvt_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# mvt_qtests(LIBS ... LABEL label [TIMEOUT s] [DEPENDS target...]): one QtTest executable and CTest test per
# test_*.cpp of the folder; DEPENDS names programs the tests start, so they are built first.
function(mvt_qtests)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "LIBS;DEPENDS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    foreach(source ${tests})
        get_filename_component(base ${source} NAME_WE)
        set(target ${folder}_${base})
        add_executable(${target} ${source})
        target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
        target_compile_definitions(${target} PRIVATE
            MVT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MVT_BINARY_DIR="${CMAKE_BINARY_DIR}")
        if(ARG_DEPENDS)
            add_dependencies(${target} ${ARG_DEPENDS})
        endif()
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
    endforeach()
endfunction()
