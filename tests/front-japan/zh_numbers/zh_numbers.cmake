# The Mandarin number classifiers and phrasing model: their trainers on a few sentences, the CRF
# block's double-array builder, and the trained number model through the built front end.
if(TARGET tts_writers)
  tts_add_gtest(zh_crf_double_array_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/crf_double_array_test.cpp
    LIBS tts_writers)
endif()
