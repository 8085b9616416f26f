# voices/korean.front: the Korean voices' front model, a dictionary container packed by
# ttsengine-dictcontainer from the compiled Korean dictionary (dic/korean, tools/korean_dic) and the
# hand-set break predictor written by ttsengine-voicebuild --korean-predictor (no trained predictor
# ships). Without the compiled dictionary it is not built and the tests that need it skip. With
# TTS_PREBUILT_VOICES the file is copied from there when it exists.
set(_tts_korean_parts)
foreach(f char.bin matrix.bin sys.dic unk.dic)
  list(APPEND _tts_korean_parts ${TTS_KOREAN_DIC_DIR}/${f})
endforeach()
set(_tts_korean_predictor ${PROJECT_BINARY_DIR}/dic/korean-predictor.bin)
include(${CMAKE_CURRENT_LIST_DIR}/front_model_rule.cmake)
tts_add_front_model(korean_front FILE korean.front LANG k
  WHEN TARGET korean_dic
  PARTS ${_tts_korean_parts}
  MADE ${_tts_korean_predictor}
  PREPARE ttsengine-voicebuild --korean-predictor ${_tts_korean_predictor}
  DEPENDS ttsengine-voicebuild korean_dic
  COMMENT "Packing voices/korean.front from dic/korean and the hand-set break predictor"
  MISSING "The Korean dictionary is not compiled: voices/korean.front is not built and the tests that need it skip")
