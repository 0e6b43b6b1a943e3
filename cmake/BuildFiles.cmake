# Adds the build files below the current folder, so that each area owns its
# build file and no shared list has to be edited. Every folder that holds
# sources has a CMakeLists.txt declaring them, and it becomes a subdirectory
# (which adds its own children); a folder without one is walked through. A
# target whose files span folders is made by the folder holding them all, and
# each folder below adds its own files to it with target_sources(), so the
# target exists before its children are added.
function(kavrin_add_build_files)
    kavrin_add_build_files_below("${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

function(kavrin_add_build_files_below folder)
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
