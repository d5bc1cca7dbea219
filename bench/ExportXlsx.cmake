quillmare_bench(bench_export_xlsx SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportXlsx.cpp LIBS quillmare_outputs)
