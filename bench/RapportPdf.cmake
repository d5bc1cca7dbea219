quillmare_bench(bench_rapport_pdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/RapportPdf.cpp LIBS quillmare_outputs)
