# voices/korean.front: the Korean voices' front model, a dictionary container packed by
# ttsengine-dictcontainer from the compiled Korean dictionary (dic/korean, tools/korean_dic) and the
# hand-set break predictor written by ttsengine-voicebuild --korean-predictor (no trained predictor
# ships). Without the compiled dictionary it is not built and the tests that need it skip. With
# TTS_PREBUILT_VOICES the file is copied from there when it exists.
set(_tts_korean_front ${TTS_VOICES_DIR}/korean.front)
if(TTS_PREBUILT_VOICES AND EXISTS ${TTS_PREBUILT_VOICES}/korean.front)
  add_custom_command(OUTPUT ${_tts_korean_front}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TTS_VOICES_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${TTS_PREBUILT_VOICES}/korean.front ${TTS_VOICES_DIR}
    DEPENDS ${TTS_PREBUILT_VOICES}/korean.front
    COMMENT "Copying voices/korean.front from ${TTS_PREBUILT_VOICES}")
  add_custom_target(korean_front ALL DEPENDS ${_tts_korean_front})
elseif(TARGET korean_dic)
  set(_tts_korean_parts)
  foreach(f char.bin matrix.bin sys.dic unk.dic)
    list(APPEND _tts_korean_parts ${TTS_KOREAN_DIC_DIR}/${f})
  endforeach()
  set(_tts_korean_predictor ${PROJECT_BINARY_DIR}/dic/korean-predictor.bin)
  add_custom_command(OUTPUT ${_tts_korean_front}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TTS_VOICES_DIR}
    COMMAND ttsengine-voicebuild --korean-predictor ${_tts_korean_predictor}
    COMMAND ttsengine-dictcontainer --lang k ${_tts_korean_front} ${_tts_korean_parts} ${_tts_korean_predictor}
    DEPENDS ttsengine-voicebuild ttsengine-dictcontainer korean_dic ${_tts_korean_parts}
    COMMENT "Packing voices/korean.front from dic/korean and the hand-set break predictor")
  add_custom_target(korean_front ALL DEPENDS ${_tts_korean_front})
else()
  message(STATUS "The Korean dictionary is not compiled: voices/korean.front is not built and the tests "
                 "that need it skip")
endif()
