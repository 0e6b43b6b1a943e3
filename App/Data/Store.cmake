find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)

# Reply models, signed-in state and the server store; Qt Core only, no widgets.
add_library(kavrin_store STATIC
    ${CMAKE_CURRENT_LIST_DIR}/JSONError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JSONValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelCoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QTProduct.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QTLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QTServerElement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QTServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Global.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SQLiteConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataBaseQueries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServerListRefresh.cpp
)
target_link_libraries(kavrin_store PUBLIC Qt6::Core SQLite::SQLite3 nlohmann_json::nlohmann_json
    kavrin_log kavrin_threading kavrin_server_row kavrin_json_nesting)

# The nesting limit of every JSON reply, shared with the web service client.
add_library(kavrin_json_nesting STATIC ${CMAKE_CURRENT_LIST_DIR}/JSONNesting.cpp)
target_link_libraries(kavrin_json_nesting PUBLIC Qt6::Core)

# The row the store's readers give, for the tables that show rows without a store.
add_library(kavrin_server_row STATIC ${CMAKE_CURRENT_LIST_DIR}/ServerRow.cpp)
