# Run by the package_consumer test (cmake -P): install, move the installed tree, check its headers,
# configure, build and run the consumer project, compare what it prints with the expected output,
# and probe the version file. Every step that fails stops the test with the step's own output.

set(prefix ${WORK_DIR}/prefix)
set(source ${WORK_DIR}/source)
set(build ${WORK_DIR}/build)
# The build installs here; the tree is then moved to ${prefix}, so a configuration that names the
# place it was installed to (or the build tree) does not reach the files the game uses.
set(install_dir ${WORK_DIR}/installed-then-moved)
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

run_step("installing the build" ${CMAKE_COMMAND} --install ${TARMAC_BUILD_DIR} --prefix ${install_dir})

# A relocatable package: the configuration files name no absolute path of the build, the sources or
# the install folder, and the whole tree still works after it is moved.
file(GLOB config_files ${install_dir}/lib/cmake/Tarmac/*.cmake)
foreach(file IN LISTS config_files)
    file(READ ${file} text)
    foreach(path ${TARMAC_BUILD_DIR} ${TARMAC_SOURCE_DIR} ${install_dir})
        string(FIND "${text}" "${path}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "package test: ${file} names the absolute path ${path}")
        endif()
    endforeach()
endforeach()
file(RENAME ${install_dir} ${prefix})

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

# The exported libraries, each the library of one folder (platform/<name> or <name>).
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

# Headers: every header of an exported library's folder is installed at its repository path, and
# every header the installed headers include is in the package too (not only in the repository,
# where the consumer below could never tell the difference for a header it does not include).
set(problems)
foreach(library IN LISTS libraries)
    set(folder ${library})
    if(IS_DIRECTORY ${TARMAC_SOURCE_DIR}/platform/${library})
        set(folder platform/${library})
    endif()
    file(GLOB_RECURSE source_headers RELATIVE ${TARMAC_SOURCE_DIR} ${TARMAC_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS source_headers)
        if(NOT EXISTS ${prefix}/include/${header})
            list(APPEND problems "${header} is not installed")
        endif()
    endforeach()
endforeach()
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/include ${prefix}/include/*.h)
foreach(header IN LISTS installed_headers)
    file(STRINGS ${prefix}/include/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        if(NOT EXISTS ${prefix}/include/${included})
            list(APPEND problems "${header} includes ${included}, which is not installed")
        endif()
    endforeach()
endforeach()
if(problems)
    list(JOIN problems "\n  " problems)
    message(FATAL_ERROR "package test: the installed headers are incomplete:\n  ${problems}")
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
foreach(library IN LISTS libraries)
    run_step("running the link check of Tarmac::${library}" ${build}/link_check_${library})
    if(NOT step_output STREQUAL "${library} ok\n")
        message(FATAL_ERROR "package test: the link check of Tarmac::${library} printed: ${step_output}")
    endif()
endforeach()
# The version file: a request of this major and minor version finds the package, a request of
# another minor or major version does not (docs/cmake-package.md: before 1.0 only the same minor
# version is compatible). One probe project, configured once per request.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" matched "${PACKAGE_VERSION}")
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
math(EXPR next_minor "${minor} + 1")
math(EXPR next_major "${major} + 1")
set(requests "${major}.${minor}=found" "${major}.${minor}.0=found" "${major}.${next_minor}=not found"
    "${next_major}.${minor}=not found" "${next_major}.0=not found")
if(minor GREATER 0)
    math(EXPR previous_minor "${minor} - 1")
    list(APPEND requests "${major}.${previous_minor}=not found")
endif()
set(probe_source ${WORK_DIR}/version-probe)
file(WRITE ${probe_source}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(TarmacVersionProbe LANGUAGES CXX)
find_package(Tarmac ${REQUEST} QUIET)
if(Tarmac_FOUND)
    message(STATUS "version probe: found ${Tarmac_VERSION}")
else()
    message(STATUS "version probe: not found")
endif()
]=])
foreach(entry IN LISTS requests)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 request)
    list(GET entry 1 want)
    run_step("configuring the version probe for ${request}" ${CMAKE_COMMAND} -S ${probe_source}
        -B ${WORK_DIR}/version-probe-build -G ${GENERATOR} -DREQUEST=${request} -DCMAKE_PREFIX_PATH=${prefix}
        -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
    if(want STREQUAL "found")
        set(expected_line "version probe: found ${PACKAGE_VERSION}")
    else()
        set(expected_line "version probe: not found")
    endif()
    string(FIND "${step_output}" "${expected_line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "package test: find_package(Tarmac ${request}) of version ${PACKAGE_VERSION} "
            "should give '${expected_line}'; the probe printed\n${step_output}")
    endif()
endforeach()

message(STATUS "package test: the consumer project built against ${prefix} (installed elsewhere and moved there) and ran; libraries linked alone: ${libraries}; version requests: ${requests}")
