# Build helpers for hot-update modules and the hosts that load them.

# tarmac_hot_module(target FILE_NAME <file> SOURCES ... [DEFINITIONS ...]): a hot-update code
# module, a shared library built against Tarmac's headers that links nothing of ours. Its
# references to engine and runtime symbols stay undefined and bind, when it is loaded, to the
# host's exported symbols (see tarmac_module_host), so module and host share one log, one
# scheduler and one type registry. It inherits CMAKE_CXX_FLAGS, so a sanitizer build makes
# modules that match their host. FILE_NAME is the file name in "Hotfix/".
function(tarmac_hot_module target)
    cmake_parse_arguments(ARG "" "FILE_NAME" "SOURCES;DEFINITIONS" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    # gcc binds inline variables and function-local statics of inline functions process-wide
    # (unique symbols), even across RTLD_LOCAL: two builds of one module would share them.
    # Without them such objects stay per module, while references to the host's still bind to
    # the host's copy. clang does not emit unique symbols.
    target_compile_options(${target} PRIVATE ${TARMAC_WARNINGS} $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    if(ARG_DEFINITIONS)
        target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    endif()
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_FILE_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}
        TARMAC_HOT_MODULE_FILE ${ARG_FILE_NAME})
endfunction()
define_property(TARGET PROPERTY TARMAC_HOT_MODULE_FILE
    BRIEF_DOCS "File name of a hot-update module in Hotfix/" FULL_DOCS "Set by tarmac_hot_module.")

# tarmac_module_host(target): an executable that loads hot-update modules. Its symbols are
# exported, and the engine and runtime libraries are linked whole, so every engine function a
# module may call is there even when the host itself never uses it.
function(tarmac_module_host target)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${target} PRIVATE tarmac_hotrt tarmac_engine)
    target_link_options(${target} PRIVATE
        "LINKER:--whole-archive" $<TARGET_FILE:tarmac_engine> $<TARGET_FILE:tarmac_hotrt> "LINKER:--no-whole-archive")
endfunction()

# tarmac_aot_references(target LIST <list file>): generates, at build time, the host source that
# registers "AOTGenericReferences, Assembly-Primary" with PatchedAOTAssemblyList from the list of
# ahead-of-time modules, and adds it to the target (an executable, so the registrar is linked).
function(tarmac_aot_references target)
    cmake_parse_arguments(ARG "" "LIST" "" ${ARGN})
    get_filename_component(list ${ARG_LIST} ABSOLUTE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_aot/AOTGenericReferences.cpp)
    add_custom_command(OUTPUT ${output}
        COMMAND tarmac_aotmeta references ${list} ${output}
        DEPENDS tarmac_aotmeta ${list}
        COMMENT "Generating AOTGenericReferences for ${target}")
    target_sources(${target} PRIVATE ${output})
endfunction()

# tarmac_packaged_files(name DIR <folder> [MODULES <module targets>...] [AOT_LIST <list file>]
#                       [FILES <source> <relative destination> ...]): a custom target that lays
# out a packaged files folder:
#   Hotfix/hotfix_list.txt   the modules' file names, in the order given
#   Hotfix/<module file>     each module
#   AotMetadata/<m>.bytes    the metadata of each ahead-of-time module in the list
#   <destination>            each extra file
function(tarmac_packaged_files name)
    cmake_parse_arguments(ARG "" "DIR;AOT_LIST" "MODULES;FILES" ${ARGN})
    set(outputs)
    set(commands)
    set(list_text "")
    foreach(module IN LISTS ARG_MODULES)
        get_target_property(file ${module} TARMAC_HOT_MODULE_FILE)
        string(APPEND list_text "${file}\n")
        list(APPEND outputs ${ARG_DIR}/Hotfix/${file})
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${module}> ${ARG_DIR}/Hotfix/${file})
    endforeach()
    set(list_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_hotfix_list.txt)
    file(GENERATE OUTPUT ${list_source} CONTENT "${list_text}")
    list(APPEND outputs ${ARG_DIR}/Hotfix/hotfix_list.txt)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${list_source} ${ARG_DIR}/Hotfix/hotfix_list.txt)
    set(depends ${ARG_MODULES} ${list_source})
    if(ARG_AOT_LIST)
        get_filename_component(aot_list ${ARG_AOT_LIST} ABSOLUTE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${aot_list})
        file(STRINGS ${aot_list} aot_lines)
        foreach(line IN LISTS aot_lines)
            string(STRIP "${line}" line)
            if(line STREQUAL "" OR line MATCHES "^#")
                continue()
            endif()
            string(REGEX REPLACE "[ \t].*$" "" module_name "${line}")
            list(APPEND outputs ${ARG_DIR}/AotMetadata/${module_name}.bytes)
        endforeach()
        list(APPEND commands COMMAND tarmac_aotmeta metadata ${aot_list} ${ARG_DIR}/AotMetadata)
        list(APPEND depends tarmac_aotmeta ${aot_list})
    endif()
    set(files ${ARG_FILES})
    while(files)
        list(POP_FRONT files source destination)
        get_filename_component(source ${source} ABSOLUTE)
        list(APPEND outputs ${ARG_DIR}/${destination})
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${ARG_DIR}/${destination})
        list(APPEND depends ${source})
    endwhile()
    add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${depends}
        COMMENT "Laying out the packaged files folder ${ARG_DIR}")
    add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()
