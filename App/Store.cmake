find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)

# Reply models, signed-in state and the server store; Qt Core only, no widgets.
add_library(kavrin_store STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Data/JSONError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/JSONValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/ModelCoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/QTProduct.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/QTLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/QTServerElement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/QTServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/IP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/Global.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/SQLiteConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/DataBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Data/DataBaseQueries.cpp
)
target_link_libraries(kavrin_store PUBLIC Qt6::Core SQLite::SQLite3 nlohmann_json::nlohmann_json
    kavrin_log kavrin_threading kavrin_server_row)

# The row the store's readers give, for the tables that show rows without a store.
add_library(kavrin_server_row STATIC ${CMAKE_CURRENT_LIST_DIR}/Data/ServerRow.cpp)
