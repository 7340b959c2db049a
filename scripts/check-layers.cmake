# Fails when a folder of the program includes a header from a folder above it.
# Run by CTest as "layers"; by hand: cmake -DSOURCE_DIR=<tree> -P scripts/check-layers.cmake
#
# The layers, lowest first; folders on one line sit side by side and may not
# include from each other:
set(layers
    "platform"
    "lang"
    "link"
    "data"
    "transfer;records;print"
    "shell")
# drivers/ stands apart: it includes only from itself, and nothing in the
# program includes from it (the link reaches a driver through dlopen).
# tests/ and bench/ may include any folder.

if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(rank 0)
set(folders)
foreach(layer IN LISTS layers)
    foreach(folder IN LISTS layer)
        set(rank_${folder} ${rank})
        list(APPEND folders ${folder})
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()
list(APPEND folders drivers)
set(rank_drivers standalone)

set(faults 0)
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
        ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
        ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.in)
    foreach(source IN LISTS sources)
        file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
            if(target STREQUAL folder)
                continue()
            endif()
            set(allowed FALSE)
            if(DEFINED rank_${target} AND NOT rank_${folder} STREQUAL "standalone"
               AND NOT rank_${target} STREQUAL "standalone")
                if(rank_${target} LESS rank_${folder})
                    set(allowed TRUE)
                endif()
            endif()
            if(NOT allowed)
                message("${source}: includes from ${target}/, which is not below ${folder}/: ${line}")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) against the layer order")
endif()
message(STATUS "Every folder includes only from folders below it")
