# Network layers, network buffers, configuration directories, the duration and acoustic models.
tts_add_gtest(net_buffer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_buffer_test.cpp LIBS tts_inference tts_writers)
tts_add_gtest(net_layers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_layers_test.cpp LIBS tts_inference tts_writers)
tts_add_gtest(net_lstm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_lstm_test.cpp LIBS tts_inference tts_writers)
tts_add_gtest(net_multilstm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_multilstm_test.cpp
  LIBS tts_inference tts_writers LABELS threads)
tts_add_gtest(net_config_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_config_test.cpp LIBS tts_inference tts_writers)
# The model tests drive a multi-LSTM network (worker threads) through the block-wise road.
tts_add_gtest(net_deepmodel_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_deepmodel_test.cpp
  LIBS tts_inference tts_writers LABELS threads)
tts_add_fuzz(net_buffer_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_buffer_fuzz.cpp LIBS tts_inference)
if(TARGET net_config_test AND TARGET netwriter)
  target_compile_definitions(net_config_test PRIVATE NETWRITER_PATH="$<TARGET_FILE:netwriter>")
  add_dependencies(net_config_test netwriter)
endif()
# The int8 products on laid-out weights and the LSTM block road.
tts_add_gtest(net_int8_block_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_int8_block_test.cpp LIBS tts_inference tts_writers)
