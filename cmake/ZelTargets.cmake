# zel_library([WIDGETS] [PROGRAM name] [DEPENDS target...] [SOURCES file...] [TEST_DEPENDS target...])
#
# Declares everything that belongs to the calling folder. For src/can/dialogs that is:
#
#   zel_can_dialogs     static library of the .cpp, .h and .ui files below the folder, less the subfolders that have a
#                       CMakeLists.txt of their own; each file in icons/ becomes the resource ":/icons/<file>"
#   can_dialogs_test    test program of tests/can/dialogs/, with the CTest label "can"
#   can_dialogs_bench   benchmark program of bench/can/dialogs/, built by the target "benchmarks"
#
# WIDGETS       the library uses Qt Widgets
# PROGRAM       also builds that program from the folder's main.cpp
# SOURCES       further sources, such as generated ones
# TEST_DEPENDS  further libraries for the test and benchmark programs
#
# Sources in folders named "data" are fixtures and never compiled here.

add_custom_target(benchmarks)

# Test code is not optimised: it compiles three times as fast and only calls into optimised libraries.
set(ZEL_TEST_OPTIONS -O0)

# moc cannot parse <concepts>; with its include guard defined it passes over the header.
set(CMAKE_AUTOMOC_MOC_OPTIONS -D_GLIBCXX_CONCEPTS)

set(core_headers
    <algorithm> <array> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <span> <string> <string_view>
    <unordered_map> <variant> <vector> <QCoreApplication> <QDateTime> <QDir> <QFileInfo> <QLoggingCategory> <QObject>
    <QStringList> <QVariant>)
set(widget_headers
    ${core_headers} <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
    <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton> <QTableWidget> <QWidget>)

function(zel_precompiled_headers name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;DEPENDS;OPTIONS")
    file(CONFIGURE OUTPUT "${name}.cpp" CONTENT "")
    add_library(${name} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
    target_link_libraries(${name} PRIVATE ${arg_DEPENDS})
    target_compile_options(${name} PRIVATE ${arg_OPTIONS})
endfunction()

zel_precompiled_headers(zel_core_headers HEADERS ${core_headers} DEPENDS Qt5::Core)
zel_precompiled_headers(zel_widget_headers HEADERS ${widget_headers} DEPENDS Qt5::Widgets)
zel_precompiled_headers(zel_test_headers HEADERS ${widget_headers} <gmock/gmock.h> <gtest/gtest.h>
                        DEPENDS Qt5::Widgets Qt5::Test GTest::gmock OPTIONS ${ZEL_TEST_OPTIONS})

# Sets `result` to the files below <tree>/<folder> that match the patterns and belong to no nested library.
function(zel_collect_files result tree folder)
    set(root "${PROJECT_SOURCE_DIR}/${tree}/${folder}")
    list(TRANSFORM ARGN PREPEND "${root}/" OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${root}" ${patterns})
    file(GLOB_RECURSE nested RELATIVE "${PROJECT_SOURCE_DIR}/src/${folder}"
         "${PROJECT_SOURCE_DIR}/src/${folder}/CMakeLists.txt")
    list(REMOVE_ITEM nested CMakeLists.txt)
    list(TRANSFORM nested REPLACE "/CMakeLists.txt$" "")
    foreach(subfolder IN LISTS nested)
        list(FILTER files EXCLUDE REGEX "^${subfolder}/")
    endforeach()
    list(FILTER files EXCLUDE REGEX "(^|/)data/")
    list(TRANSFORM files PREPEND "${root}/")
    set(${result} ${files} PARENT_SCOPE)
endfunction()

# The linker would drop a resource object from a static library, so it is handed to the programs directly.
function(zel_add_icons library folder)
    zel_collect_files(icons src "${folder}" *.svg *.png)
    if(NOT icons)
        return()
    endif()
    set(entries "")
    foreach(icon IN LISTS icons)
        cmake_path(GET icon FILENAME alias)
        string(APPEND entries "<file alias=\"${alias}\">${icon}</file>\n")
    endforeach()
    set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${library}_icons.qrc")
    file(CONFIGURE OUTPUT "${qrc}" CONTENT "<RCC><qresource prefix=\"/icons\">\n${entries}</qresource></RCC>\n")
    qt5_add_resources(resource_source "${qrc}")
    add_library(${library}_icons OBJECT ${resource_source})
    add_dependencies(${library} ${library}_icons)
    target_link_libraries(${library} INTERFACE $<TARGET_OBJECTS:${library}_icons>)
endfunction()

# moc and uic run again when a file that they know has changed, but not for a new one; so a new one removes their stamp.
function(zel_rerun_autogen_for_new_files library sources)
    string(MD5 digest "${sources}")
    if(NOT digest STREQUAL "${${library}_SOURCES_DIGEST}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${library}_autogen/timestamp")
        set(${library}_SOURCES_DIGEST ${digest} CACHE INTERNAL "")
    endif()
endfunction()

function(zel_add_test name folder)
    zel_collect_files(sources tests "${folder}" *.cpp *.h)
    if(NOT sources MATCHES "\\.cpp")
        return()
    endif()
    add_executable(${name}_test ${sources})
    target_link_libraries(${name}_test PRIVATE zel_test_main zel_test_support ${ARGN})
    target_compile_options(${name}_test PRIVATE ${ZEL_TEST_OPTIONS} "SHELL:-include support/prelude.h")
    target_precompile_headers(${name}_test REUSE_FROM zel_test_headers)
    # Relative to the programs, so that the compiler cache serves every checkout.
    file(RELATIVE_PATH data "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}" "${PROJECT_SOURCE_DIR}/tests/${folder}/data")
    target_compile_definitions(${name}_test PRIVATE "ZEL_TEST_DATA_DIR=test_support::beside_programs(\"${data}\")")
    string(REGEX REPLACE "/.*" "" label "${folder}")
    gtest_discover_tests(${name}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
                         PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()

function(zel_add_benchmark name folder)
    zel_collect_files(sources bench "${folder}" *.cpp *.h)
    if(NOT sources MATCHES "\\.cpp")
        return()
    endif()
    add_executable(${name}_bench EXCLUDE_FROM_ALL ${sources})
    target_include_directories(${name}_bench PRIVATE "${PROJECT_SOURCE_DIR}/bench")
    target_link_libraries(${name}_bench PRIVATE zel_bench_main zel_test_support ${ARGN})
    add_dependencies(benchmarks ${name}_bench)
endfunction()

function(zel_library)
    cmake_parse_arguments(PARSE_ARGV 0 arg "WIDGETS" "PROGRAM" "DEPENDS;SOURCES;TEST_DEPENDS")
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" name "${folder}")
    set(library zel_${name})

    zel_collect_files(sources src "${folder}" *.cpp *.h *.ui)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${library} STATIC ${sources} ${arg_SOURCES})
    set_target_properties(${library} PROPERTIES AUTOMOC ON AUTOUIC ${arg_WIDGETS} AUTOGEN_ORIGIN_DEPENDS OFF
                                                OPTIMIZE_DEPENDENCIES ON)
    zel_rerun_autogen_for_new_files(${library} "${sources}")
    target_include_directories(${library} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${library} PUBLIC Qt5::Core ${arg_DEPENDS})
    if(arg_WIDGETS)
        target_link_libraries(${library} PUBLIC Qt5::Widgets)
        target_precompile_headers(${library} REUSE_FROM zel_widget_headers)
    else()
        target_precompile_headers(${library} REUSE_FROM zel_core_headers)
    endif()
    zel_add_icons(${library} "${folder}")

    zel_add_test(${name} "${folder}" ${library} ${arg_TEST_DEPENDS})
    zel_add_benchmark(${name} "${folder}" ${library} ${arg_TEST_DEPENDS})

    if(arg_PROGRAM)
        add_executable(${arg_PROGRAM} main.cpp)
        target_link_libraries(${arg_PROGRAM} PRIVATE ${library})
        # The programs and the help pages find each other in one folder; bin/ only links there.
        install(TARGETS ${arg_PROGRAM} DESTINATION lib/zel)
        file(CREATE_LINK "../lib/zel/${arg_PROGRAM}" "${CMAKE_CURRENT_BINARY_DIR}/${arg_PROGRAM}.link" SYMBOLIC)
        install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${arg_PROGRAM}.link" DESTINATION bin RENAME ${arg_PROGRAM})
        foreach(driver ${name}_test ${name}_bench)
            if(TARGET ${driver})
                add_dependencies(${driver} ${arg_PROGRAM})
            endif()
        endforeach()
    endif()
endfunction()

# Stand-ins for the device makers' libraries, under their names in a folder of their own that only the tests and
# benchmarks search: the programs' own search path, which the loader also applies to libraries opened later, so that
# a program and its test open the same copy by the library's name. `source` is below tests/.
function(zel_add_device_double target source output_name)
    add_library(${target} MODULE "${PROJECT_SOURCE_DIR}/tests/${source}")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name}
                          LIBRARY_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/device-doubles")
endfunction()

# Lets a test or benchmark program find the stand-ins named after it, and builds them before it.
function(zel_use_device_doubles program)
    if(TARGET ${program})
        target_link_options(${program} PRIVATE
                            "LINKER:--disable-new-dtags,-rpath,${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/device-doubles")
        add_dependencies(${program} ${ARGN})
    endif()
endfunction()
