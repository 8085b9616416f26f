tts_add_gtest(krfront_labels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/labels_test.cpp LIBS tts_korea)
