# The Mandarin readings read back from the labels (tools/readings), and the readings of the built
# Mandarin voice on sentences that show each class of misses against the reading teacher, and on the
# hand-checked table of 为 by its role.
if(TARGET tts_readings)
  tts_add_gtest(zh_readings_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/label_syllables_test.cpp ${CMAKE_CURRENT_LIST_DIR}/built_readings_test.cpp
    LIBS tts_readings)
  if(TARGET zh_readings_test)
    target_compile_definitions(zh_readings_test PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}"
      TTS_ZH_READINGS_DIR="${CMAKE_CURRENT_LIST_DIR}")
    add_dependencies(zh_readings_test builtin_voices)
  endif()
endif()
# The measure itself on a few held-out sentences (77: not built or no zstd).
if(TTS_BUILD_TESTS AND TTS_PYTHON3 AND TARGET ttsengine-readings)
  add_test(NAME zh_readings_measure_smoke
    COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/train/mandarin_front/measure_readings.py --smoke
      --tool $<TARGET_FILE:ttsengine-readings> --front ${TTS_VOICES_DIR}/mandarin.front)
  set_tests_properties(zh_readings_measure_smoke PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
