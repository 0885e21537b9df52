# Run by the package_area_install test (cmake -P): an area build (TARMAC_ONLY) installs nothing, so
# `cmake --install` of one can never lay half a package (some libraries and headers, no
# configuration) into a prefix, or over a full install there. The area is only configured: with
# no install rules there is nothing to build first, and one rule would stop the install at its
# missing file.

set(build ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

execute_process(COMMAND ${CMAKE_COMMAND} -S ${TARMAC_SOURCE_DIR} -B ${build} -G ${GENERATOR}
        -DTARMAC_ONLY=fixmath -DTARMAC_BENCH=OFF
        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "area install test: configuring the area build failed (${code})\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${prefix}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
if(NOT code EQUAL 0 OR installed)
    message(FATAL_ERROR "area install test: installing the area build of fixmath (exit ${code}) "
        "laid out: ${installed}\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "area install test: an area build installs nothing")
