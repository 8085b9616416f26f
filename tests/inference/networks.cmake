# Network layers, network buffers, configuration directories, the duration and acoustic models.
tts_add_gtest(net_buffer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_buffer_test.cpp LIBS tts_inference tts_writers)
tts_add_gtest(net_layers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_layers_test.cpp LIBS tts_inference tts_writers)
tts_add_gtest(net_lstm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_lstm_test.cpp LIBS tts_inference tts_writers)
