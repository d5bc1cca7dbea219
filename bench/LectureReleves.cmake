quillmare_bench(bench_lecture_releves SOURCES ${CMAKE_CURRENT_LIST_DIR}/LectureReleves.cpp LIBS quillmare_core)
