# Finds a program of the system by its file, without needing to run it: the
# build only links to it and the helper runs it as root, while the user who
# configures may not execute it (Debian's pppd is rwsr-xr-- root:dip).
function(kavrin_find_system_program variable name)
    set(folders ${ARGN})
    if(NOT folders)
        set(folders /usr/sbin /sbin)
    endif()
    find_file(${variable} ${name} PATHS ${folders} NO_DEFAULT_PATH REQUIRED)
endfunction()
