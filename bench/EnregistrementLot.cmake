quillmare_bench(bench_enregistrement_lot SOURCES ${CMAKE_CURRENT_LIST_DIR}/EnregistrementLot.cpp
                LIBS quillmare_storage SQLite::SQLite3)
