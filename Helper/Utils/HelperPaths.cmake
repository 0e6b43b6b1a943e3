# The helper's working folder, for every writer of configuration files.
add_library(kavrin_helper_paths STATIC ${CMAKE_CURRENT_LIST_DIR}/HelperPaths.cpp)
