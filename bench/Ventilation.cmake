quillmare_bench(bench_ventilation SOURCES ${CMAKE_CURRENT_LIST_DIR}/Ventilation.cpp LIBS quillmare_core)
