# Every folder of the build, each after the folders it depends on.
set(TARMAC_FOLDERS
    platform/text platform/engine platform/assets platform/hotrt platform/java java
    fixmath framework sdk update hotfix boot
    samples apps/gameres apps/gameboot)

# tarmac_area_<folder>: the folder's tests, benchmarks and fuzz targets are built (every folder, or
# those of TARMAC_ONLY). tarmac_wanted_<folder>: the folder itself is built. An area build pulls
# in, from the link lists of its folders' CMakeLists.txt (and of their tests, benchmarks and fuzz
# targets), every folder whose target they name, and again for those, so a partial build never
# needs an if(TARGET ...) around a dependency.
function(tarmac_resolve_area)
    foreach(folder IN LISTS TARMAC_FOLDERS)
        get_filename_component(short ${folder} NAME)
        if(NOT folder STREQUAL "java" AND NOT folder STREQUAL "samples")
            set(folder_of_tarmac_${short} ${folder})
        endif()
    endforeach()
    # Targets that are not libraries but still belong to a folder (programs, jars, laid-out files).
    set(folder_of_tarmac_java_jar java)
    set(folder_of_tarmac_aotmeta platform/hotrt)
    set(folder_of_vestra_fake_sdk_jar samples)
    set(folder_of_tarmac_sample_game samples)
    set(folder_of_tarmac_sample_packaged_files samples)
    set(folder_of_gameres apps/gameres)
    set(folder_of_gameboot apps/gameboot)
    # The shared test support library (tests/support) builds on the engine.
    set(folder_of_tarmac_test_support platform/engine)

    set(pending ${TARMAC_ONLY})
    set(needed)
    while(pending)
        list(POP_FRONT pending folder)
        if(folder IN_LIST needed)
            continue()
        endif()
        if(NOT folder IN_LIST TARMAC_FOLDERS)
            message(FATAL_ERROR "TARMAC_ONLY names ${folder}, which is not a folder of the build")
        endif()
        list(APPEND needed ${folder})
        set(lists ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
        if(folder IN_LIST TARMAC_ONLY)
            string(REPLACE "platform/" "" short ${folder})
            string(REPLACE "apps/" "" short ${short})
            foreach(kind tests bench fuzz)
                list(APPEND lists ${CMAKE_SOURCE_DIR}/${kind}/${short}/CMakeLists.txt)
            endforeach()
        endif()
        foreach(file IN LISTS lists)
            if(NOT EXISTS ${file})
                continue()
            endif()
            file(READ ${file} text)
            string(REGEX REPLACE "#[^\n]*" "" text "${text}")
            string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${text}")
            foreach(name IN LISTS names)
                if(DEFINED folder_of_${name})
                    list(APPEND pending ${folder_of_${name}})
                endif()
            endforeach()
        endforeach()
    endwhile()

    foreach(folder IN LISTS TARMAC_FOLDERS)
        if(TARMAC_ONLY STREQUAL "" OR folder IN_LIST needed)
            set(tarmac_wanted_${folder} TRUE PARENT_SCOPE)
        else()
            set(tarmac_wanted_${folder} FALSE PARENT_SCOPE)
        endif()
        if(TARMAC_ONLY STREQUAL "" OR folder IN_LIST TARMAC_ONLY)
            set(tarmac_area_${folder} TRUE PARENT_SCOPE)
        else()
            set(tarmac_area_${folder} FALSE PARENT_SCOPE)
        endif()
    endforeach()
    if(NOT TARMAC_ONLY STREQUAL "")
        message(STATUS "Area build of ${TARMAC_ONLY}; with the folders it needs: ${needed}")
    endif()
endfunction()
tarmac_resolve_area()

find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(simdjson REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
# Binary patches between package versions (libzstd-dev); its configuration file names the target.
find_package(zstd REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)
find_package(CLI11 REQUIRED)
if(TARMAC_BENCH)
    find_package(benchmark REQUIRED)
endif()
find_library(TARMAC_HTTPLIB_LIB NAMES cpp-httplib REQUIRED)
# The shader compiler's offscreen OpenGL ES context (libegl-dev, libgles-dev). A machine without a
# driver still links and runs: the compiler then reports that no context can be made.
find_package(OpenGL REQUIRED COMPONENTS EGL)
find_library(TARMAC_GLES_LIB NAMES GLESv2 REQUIRED)
find_path(TARMAC_GLES_INCLUDE GLES3/gl3.h REQUIRED)
find_path(TARMAC_HTTPLIB_INCLUDE httplib.h REQUIRED)

set(TARMAC_WARNINGS -Wall -Wextra)
if(TARMAC_WERROR)
    list(APPEND TARMAC_WARNINGS -Werror)
endif()

include(GNUInstallDirs)

# tarmac_library(NAME SOURCES ... [DEPS ...]): one library target per folder, warnings on, include
# paths from the repository root.
#
# Libraries of the system and platform folders are also installed by a full build (see
# "Installing" in the top CMakeLists.txt): the archive under lib/, the folder's headers under include/ at the same path as
# in the repository (so `#include "boot/GameEntry.h"` reads the same in a game's project), and the
# target in the export set TarmacTargets as Tarmac::<name without "tarmac_">. The apps' own
# libraries (apps/) are part of their programs, not of the package.
function(tarmac_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}> $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/generated>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_compile_options(${name} PRIVATE ${TARMAC_WARNINGS})
    # A dependency given as $<TARGET_NAME_IF_EXISTS:tarmac_x> (a library an area build may leave
    # out) would reach the installed package as that text; the package is only installed from a
    # full build, where every library exists, so there it is Tarmac::x.
    set(deps)
    foreach(dep IN LISTS ARG_DEPS)
        if(dep MATCHES "^\\$<TARGET_NAME_IF_EXISTS:tarmac_([A-Za-z0-9_]+)>$")
            list(APPEND deps "$<BUILD_INTERFACE:${dep}>" "$<INSTALL_INTERFACE:Tarmac::${CMAKE_MATCH_1}>")
        else()
            list(APPEND deps ${dep})
        endif()
    endforeach()
    target_link_libraries(${name} PUBLIC ${deps})

    # An area build (TARMAC_ONLY) installs nothing: its libraries and headers without the package
    # configuration would be half a package, or would overwrite part of a full install.
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder MATCHES "^apps/" OR NOT TARMAC_ONLY STREQUAL "")
        return()
    endif()
    string(REGEX REPLACE "^tarmac_" "" export_name ${name})
    set_target_properties(${name} PROPERTIES EXPORT_NAME ${export_name})
    install(TARGETS ${name} EXPORT TarmacTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    # Every header of the folder, detail/ included: public headers include some of them.
    file(GLOB_RECURSE headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header IN LISTS headers)
        get_filename_component(subfolder ${header} DIRECTORY)
        install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder}/${subfolder})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TARMAC_INSTALLED_LIBRARIES ${name})
endfunction()

# tarmac_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [ENV ...] [LAUNCHER command ...] [SHARDS n]):
# a GoogleTest program registered with CTest as one test; LAUNCHER runs it through another program
# (for example xvfb-run for a suite that needs an X server). SHARDS splits a long program into n
# CTest tests NAME_shard0 and up, each running every n-th of its tests (GoogleTest's sharding), so
# that a machine with cores to spare runs them side by side; the shards' tests must not share
# state outside their own processes (temporary folders, free ports).
function(tarmac_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;DEPS;LABELS;ENV;LAUNCHER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_compile_options(${name} PRIVATE ${TARMAC_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        TARMAC_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARMAC_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(ARG_LAUNCHER)
        set(command ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
    else()
        set(command ${name})
    endif()
    if(NOT ARG_SHARDS OR ARG_SHARDS EQUAL 1)
        add_test(NAME ${name} COMMAND ${command} --gtest_brief=1)
        set(tests ${name})
    else()
        set(tests)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(index RANGE ${last})
            add_test(NAME ${name}_shard${index} COMMAND ${command} --gtest_brief=1)
            set_property(TEST ${name}_shard${index} PROPERTY ENVIRONMENT
                GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
            list(APPEND tests ${name}_shard${index})
        endforeach()
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set_tests_properties(${tests} PROPERTIES TIMEOUT ${ARG_TIMEOUT} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    if(ARG_LABELS)
        set_tests_properties(${tests} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_ENV)
        set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${ARG_ENV})
    endif()
    # The ThreadSanitizer preset builds only these (the target tsan_all of the top CMakeLists.txt).
    # A test that runs another program names it with add_dependencies, so it is built with them.
    if("tsan" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY TARMAC_TSAN_TARGETS ${name})
    endif()
endfunction()

# tarmac_bench(NAME SOURCES ... [DEPS ...]): a Google Benchmark program (not part of the suite).
function(tarmac_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_compile_options(${name} PRIVATE ${TARMAC_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE
        TARMAC_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARMAC_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# tarmac_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS dir]): a libFuzzer target. In the suite it runs
# over its seed corpus and then for a few seconds on fresh input; scripts/fuzz runs long campaigns.
function(tarmac_fuzz name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_compile_options(${name} PRIVATE ${TARMAC_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    # libFuzzer writes what it finds into the first corpus folder: keep that one in the build tree
    # and read the seeds from the source tree after it.
    set(grown ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(MAKE_DIRECTORY ${grown})
    set(corpus_args ${grown})
    if(ARG_CORPUS)
        list(APPEND corpus_args ${ARG_CORPUS})
    endif()
    # A fixed seed and run count keep the suite repeatable; scripts/fuzz runs the open-ended campaigns.
    add_test(NAME ${name} COMMAND ${name} -seed=1 -runs=30000 -max_total_time=30 -timeout=10 -rss_limit_mb=2048 ${corpus_args})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120)
    set_property(GLOBAL APPEND PROPERTY TARMAC_FUZZ_TARGETS ${name})
endfunction()
