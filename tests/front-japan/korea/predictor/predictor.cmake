tts_add_gtest(krgru_predictor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vocab_features_test.cpp ${CMAKE_CURRENT_LIST_DIR}/network_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/levels_test.cpp
  LIBS tts_korea tts_writers)
tts_add_generator_check(krgru_predictor_reference tests/front-japan/korea/predictor/gru_reference.py)
