# The Mandarin number classifiers and phrasing model: their trainers on a few sentences, the CRF
# block's double-array builder, and the trained number model through the built front end.
if(TARGET tts_writers)
  tts_add_gtest(zh_crf_double_array_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/crf_double_array_test.cpp
    LIBS tts_writers)
endif()
if(TARGET tts_voicebuilder)
  # The table, the trained classifier and the built voice (the readings skip without voices/).
  tts_add_gtest(zh_number_readings_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_readings_test.cpp
    LIBS tts_voicebuilder tts_front tts_tn tts_writers)
  if(TARGET zh_number_readings_test)
    target_compile_definitions(zh_number_readings_test PRIVATE
      TTS_ZH_NUMBERS_DIR="${CMAKE_CURRENT_LIST_DIR}"
      TTS_VOICES_DATA="${PROJECT_SOURCE_DIR}/tools/voices/data"
      TTS_VOICES_DIR="${TTS_VOICES_DIR}")
  endif()
endif()
# The number trainer on a few sentences, with the engine's feature printer (77: numpy or zstd missing).
if(TTS_BUILD_TESTS AND TTS_PYTHON3 AND TARGET ttsengine-numfeatures)
  add_test(NAME zh_train_numbers_smoke
    COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/train/mandarin_front/train_numbers.py --smoke
      --numfeatures $<TARGET_FILE:ttsengine-numfeatures>)
  set_tests_properties(zh_train_numbers_smoke PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
