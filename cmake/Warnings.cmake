# Our warnings; as errors only where KAVRIN_WARNINGS_AS_ERRORS is switched on
# (scripts/test and so CI), since a packager's newer compiler may warn anew.
# Clang also checks the lock annotations (Platform/Threading/ThreadSafety.h).
option(KAVRIN_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(kavrin_warnings INTERFACE)
target_compile_options(kavrin_warnings INTERFACE
    -Wall -Wextra $<$<CXX_COMPILER_ID:Clang>:-Wthread-safety>
    $<$<BOOL:${KAVRIN_WARNINGS_AS_ERRORS}>:-Werror>)

# Every target built from `folder` and below, into `out`.
function(kavrin_built_targets folder out)
    set(built)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            list(APPEND built ${target})
        endif()
    endforeach()
    get_property(children DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        kavrin_built_targets("${child}" below)
        list(APPEND built ${below})
    endforeach()
    set(${out} ${built} PARENT_SCOPE)
endfunction()

# Gives every target built from `folder` and below our warnings.
function(kavrin_apply_warnings folder)
    kavrin_built_targets("${folder}" targets)
    foreach(target IN LISTS targets)
        set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES kavrin_warnings)
    endforeach()
endfunction()

# `kavrin_lock_analysis` builds every target that links kavrin_threading (the
# ones holding annotated locks), so a clang build of just that target checks
# every lock rule; scripts/check-locks runs it.
function(kavrin_add_lock_analysis folder)
    kavrin_built_targets("${folder}" targets)
    add_custom_target(kavrin_lock_analysis)
    foreach(target IN LISTS targets)
        get_target_property(links ${target} LINK_LIBRARIES)
        if(kavrin_threading IN_LIST links)
            add_dependencies(kavrin_lock_analysis ${target})
        endif()
    endforeach()
endfunction()
