tts_add_gtest(krfront_driver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_test.cpp LIBS tts_korea)
