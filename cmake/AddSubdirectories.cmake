# Adds every immediate child folder that carries a CMakeLists.txt, so each
# area owns its own build file and no shared list has to be edited.
function(kavrin_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
            add_subdirectory("${child}")
        endif()
    endforeach()
endfunction()

# Includes every *.cmake file below the current folder; each declares one part
# (a library, an executable) with its own explicit source list.
function(kavrin_include_parts)
    file(GLOB_RECURSE parts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
    list(SORT parts)
    foreach(part IN LISTS parts)
        include("${part}")
    endforeach()
endfunction()
