quillmare_bench(bench_connexion SOURCES ${CMAKE_CURRENT_LIST_DIR}/Connexion.cpp LIBS quillmare_storage SQLite::SQLite3)
