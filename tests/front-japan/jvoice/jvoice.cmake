# The Japanese neural voice's training data: the committed sentence corpus against its Debian source.
tts_add_generator_check(jvoice_corpus_generator tools/train/teacher/japanese/gen_ja_corpus.py)
# The neural voice's measures: state frames from the duration network's rows as the engine makes them.
if(TTS_BUILD_TESTS AND TTS_PYTHON3)
  add_test(NAME jvoice_measure_self_test
    COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/train/teacher/japanese/measure_japanese.py --self-test)
  set_tests_properties(jvoice_measure_self_test PROPERTIES LABELS unit TIMEOUT 60)
endif()
# The teacher pipeline on Japanese labels and the built Japanese neural voice measured against it.
if(TTS_BUILD_TESTS AND TTS_PYTHON3)
  add_test(NAME jvoice_japanese_teacher
    COMMAND ${TTS_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/japanese_teacher_test.py --build ${PROJECT_BINARY_DIR})
  set_tests_properties(jvoice_japanese_teacher PROPERTIES LABELS "unit;e2e" SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
# The exact changes made to the trained networks before packing (the aperiodicity map keeps both values).
if(TTS_BUILD_TESTS AND TTS_PYTHON3)
  add_test(NAME jvoice_finish_self_test
    COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/train/teacher/japanese/finish_voice.py --self-test)
  set_tests_properties(jvoice_finish_self_test PROPERTIES LABELS unit TIMEOUT 60)
endif()
