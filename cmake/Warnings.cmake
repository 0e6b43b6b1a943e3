# Our warnings, as errors unless KAVRIN_WARNINGS_AS_ERRORS is switched off
# (a newer compiler's new warnings need not stop a local build; CI keeps it on).
option(KAVRIN_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)

add_library(kavrin_warnings INTERFACE)
target_compile_options(kavrin_warnings INTERFACE
    -Wall -Wextra $<$<BOOL:${KAVRIN_WARNINGS_AS_ERRORS}>:-Werror>)

# Gives every target built from `folder` and below our warnings.
function(kavrin_apply_warnings folder)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES kavrin_warnings)
        endif()
    endforeach()
    get_property(children DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        kavrin_apply_warnings("${child}")
    endforeach()
endfunction()
