# voices/japanese.front: the Japanese voices' front model, a dictionary container packed by
# ttsengine-dictcontainer from the Japanese dictionary of Debian's open-jtalk-mecab-naist-jdic (its
# char.bin, matrix.bin, sys.dic and unk.dic). Without the package it is not built and the tests that need
# it skip. With TTS_PREBUILT_VOICES the file is copied from there when it exists.
set(TTS_NAIST_JDIC_DIR /var/lib/mecab/dic/open-jtalk/naist-jdic CACHE PATH
    "Directory of the Japanese dictionary (Debian open-jtalk-mecab-naist-jdic)")
set(_tts_japanese_front ${TTS_VOICES_DIR}/japanese.front)
set(_tts_naist_parts)
foreach(f char.bin matrix.bin sys.dic unk.dic)
  list(APPEND _tts_naist_parts ${TTS_NAIST_JDIC_DIR}/${f})
endforeach()
if(TTS_PREBUILT_VOICES AND EXISTS ${TTS_PREBUILT_VOICES}/japanese.front)
  add_custom_command(OUTPUT ${_tts_japanese_front}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TTS_VOICES_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${TTS_PREBUILT_VOICES}/japanese.front ${TTS_VOICES_DIR}
    DEPENDS ${TTS_PREBUILT_VOICES}/japanese.front
    COMMENT "Copying voices/japanese.front from ${TTS_PREBUILT_VOICES}")
  add_custom_target(japanese_front ALL DEPENDS ${_tts_japanese_front})
elseif(EXISTS ${TTS_NAIST_JDIC_DIR}/sys.dic)
  add_custom_command(OUTPUT ${_tts_japanese_front}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TTS_VOICES_DIR}
    COMMAND ttsengine-dictcontainer --lang j ${_tts_japanese_front} ${_tts_naist_parts}
    DEPENDS ttsengine-dictcontainer ${_tts_naist_parts}
    COMMENT "Packing voices/japanese.front from ${TTS_NAIST_JDIC_DIR}")
  add_custom_target(japanese_front ALL DEPENDS ${_tts_japanese_front})
else()
  message(STATUS "open-jtalk-mecab-naist-jdic is not installed (${TTS_NAIST_JDIC_DIR}): "
                 "voices/japanese.front is not built and the tests that need it skip")
endif()
