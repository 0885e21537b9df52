# Shared build settings and helpers for every folder.

foreach(folder IN ITEMS platform/text platform/engine platform/assets platform/hotrt platform/java java
                        fixmath framework sdk hotfix update boot samples apps/gameres apps/gameboot)
    if(TARMAC_ONLY STREQUAL "" OR folder IN_LIST TARMAC_ONLY)
        set(tarmac_wanted_${folder} TRUE)
    else()
        set(tarmac_wanted_${folder} FALSE)
    endif()
endforeach()

find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(simdjson REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)
find_package(CLI11 REQUIRED)
if(TARMAC_BENCH)
    find_package(benchmark REQUIRED)
endif()
find_library(TARMAC_HTTPLIB_LIB NAMES cpp-httplib REQUIRED)
find_path(TARMAC_HTTPLIB_INCLUDE httplib.h REQUIRED)

set(TARMAC_WARNINGS -Wall -Wextra)
if(TARMAC_WERROR)
    list(APPEND TARMAC_WARNINGS -Werror)
endif()

# tarmac_library(NAME SOURCES ... [DEPS ...]): one library target per folder, warnings on, include
# paths from the repository root.
function(tarmac_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_compile_options(${name} PRIVATE ${TARMAC_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tarmac_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [ENV ...] [LAUNCHER command ...]): a GoogleTest
# program registered with CTest as one test; LAUNCHER runs it through another program (for
# example xvfb-run for a suite that needs an X server).
function(tarmac_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS;ENV;LAUNCHER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_compile_options(${name} PRIVATE ${TARMAC_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        TARMAC_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARMAC_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(ARG_LAUNCHER)
        add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}> --gtest_brief=1)
    else()
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_ENV)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENV}")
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
