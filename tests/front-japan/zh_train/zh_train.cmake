# The Mandarin front-end trainers and their data generators: the committed corpus against its Debian
# sources, and every trainer on a few sentences (training itself runs by hand, never here).
tts_add_generator_check(zh_corpus_generator tools/gen/zh_corpus/gen_zh_corpus.py)
# Runs only where TTS_ZH_TEACHERS_NPM names a folder with the two npm teachers installed.
tts_add_generator_check(zh_teacher_labels_generator tools/gen/zh_teachers/gen_teacher_labels.py)

# Each trainer on a few sentences of the committed teacher labels (77: python3-torch is missing).
if(TTS_BUILD_TESTS AND TTS_PYTHON3)
  add_test(NAME zh_train_segmenter_smoke
    COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/train/mandarin_front/train_segmenter.py --smoke)
  set_tests_properties(zh_train_segmenter_smoke PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT "OPENBLAS_NUM_THREADS=1")
endif()

if(TARGET tts_voicebuilder)
  tts_add_gtest(zh_trained_models_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/trained_segmenter_test.cpp ${CMAKE_CURRENT_LIST_DIR}/trained_polyphones_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/trained_phrasing_test.cpp
    LIBS tts_voicebuilder tts_cws tts_g2p tts_prosody tts_writers)
  if(TARGET zh_trained_models_test)
    target_compile_definitions(zh_trained_models_test PRIVATE
      TTS_VOICES_DATA="${PROJECT_SOURCE_DIR}/tools/voices/data")
  endif()
endif()
if(TTS_BUILD_TESTS AND TTS_PYTHON3)
  add_test(NAME zh_train_polyphones_smoke
    COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/train/mandarin_front/train_polyphones.py --smoke)
  set_tests_properties(zh_train_polyphones_smoke PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
if(TTS_BUILD_TESTS AND TTS_PYTHON3)
  add_test(NAME zh_train_phrasing_smoke
    COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/train/mandarin_front/train_phrasing.py --smoke)
  set_tests_properties(zh_train_phrasing_smoke PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT "OPENBLAS_NUM_THREADS=1")
endif()
# The polyphone trainer's labels of 为 by its role in the clause, on hand-segmented sentences.
if(TTS_BUILD_TESTS AND TTS_PYTHON3)
  add_test(NAME zh_train_wei_labels
    COMMAND ${TTS_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/wei_labels_test.py)
  set_tests_properties(zh_train_wei_labels PROPERTIES LABELS unit TIMEOUT 60)
endif()
