# Run by the package_consumer test (cmake -P): install, configure, build and run the consumer
# project, and compare what it prints with the expected output. Every step that fails stops the
# test with the step's own output.

set(prefix ${WORK_DIR}/prefix)
set(source ${WORK_DIR}/source)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run_step what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "package test: ${what} failed (${code})\n${out}\n${err}")
    endif()
    set(step_output "${out}" PARENT_SCOPE)
endfunction()

run_step("installing the build" ${CMAKE_COMMAND} --install ${TARMAC_BUILD_DIR} --prefix ${prefix})

# The layout a game relies on.
foreach(file
        include/boot/GameEntry.h include/platform/engine/Routine.h include/fixmath/Fix64.h
        lib/libtarmac_boot.a lib/libtarmac_engine.a
        lib/cmake/Tarmac/TarmacConfig.cmake lib/cmake/Tarmac/TarmacConfigVersion.cmake
        lib/cmake/Tarmac/TarmacTargets.cmake
        bin/gameres bin/tarmac_aotmeta share/java/tarmac-java.jar)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "package test: the installed package lacks ${file}")
    endif()
endforeach()
# Nothing of the apps' own libraries or of the tests is part of the package.
file(GLOB stray ${prefix}/lib/libtarmac_gameres.a ${prefix}/lib/libtarmac_gameboot.a ${prefix}/include/tests
     ${prefix}/include/apps)
if(stray)
    message(FATAL_ERROR "package test: the package holds what it should not: ${stray}")
endif()

# The consumer is built from a copy, so nothing can reach the repository's folders by a relative
# path.
file(COPY ${CONSUMER_SOURCE}/ DESTINATION ${source})
set(configure ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
if(CXX_LAUNCHER)
    list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${CXX_LAUNCHER})
endif()
run_step("configuring the consumer project" ${configure})
run_step("building the consumer project" ${CMAKE_COMMAND} --build ${build})

if(NOT EXISTS ${build}/keys/gameres.pub OR NOT EXISTS ${build}/keys/gameres.key)
    message(FATAL_ERROR "package test: the installed gameres made no key pair in ${build}/keys")
endif()

run_step("running the consumer program" ${build}/consumer)
file(READ ${EXPECTED} expected)
if(NOT step_output STREQUAL expected)
    message(FATAL_ERROR "package test: the consumer printed\n${step_output}\ninstead of\n${expected}")
endif()
# Each exported library, linked alone, answers its check.
file(STRINGS ${prefix}/lib/cmake/Tarmac/TarmacTargets.cmake declarations REGEX "^add_library\\(Tarmac::[A-Za-z0-9_]+ STATIC")
set(libraries)
foreach(line IN LISTS declarations)
    string(REGEX REPLACE "^add_library\\(Tarmac::([A-Za-z0-9_]+) .*$" "\\1" library "${line}")
    list(APPEND libraries ${library})
endforeach()
list(LENGTH libraries count)
if(count LESS 11)
    message(FATAL_ERROR "package test: only ${count} libraries exported (${libraries})")
endif()
foreach(library IN LISTS libraries)
    run_step("running the link check of Tarmac::${library}" ${build}/link_check_${library})
    if(NOT step_output STREQUAL "${library} ok\n")
        message(FATAL_ERROR "package test: the link check of Tarmac::${library} printed: ${step_output}")
    endif()
endforeach()
message(STATUS "package test: the consumer project built against ${prefix} and ran; libraries linked alone: ${libraries}")
