quillmare_bench(bench_traitement SOURCES ${CMAKE_CURRENT_LIST_DIR}/Traitement.cpp LIBS quillmare_processing)
