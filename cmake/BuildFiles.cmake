# Adds the build files below the current folder, so that each area owns its
# build file and no shared list has to be edited. A child folder with a
# CMakeLists.txt becomes a subdirectory (which adds its own children); a folder
# without one is walked in the current scope and its *.cmake parts, each
# declaring one library or executable, are included. Parts name each other's
# targets only where names are resolved late (linking, dependencies), so the
# order in which they are found does not matter.
function(kavrin_add_build_files)
    kavrin_add_build_files_below("${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

function(kavrin_add_build_files_below folder)
    file(GLOB parts CONFIGURE_DEPENDS "${folder}/*.cmake")
    foreach(part IN LISTS parts)
        include("${part}")
    endforeach()
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${folder}/*")
    foreach(child IN LISTS children)
        if(NOT IS_DIRECTORY "${child}")
            continue()
        elseif(EXISTS "${child}/CMakeLists.txt")
            add_subdirectory("${child}")
        else()
            kavrin_add_build_files_below("${child}")
        endif()
    endforeach()
endfunction()
