# voices/japanese.front: the Japanese voices' front model, a dictionary container packed by
# ttsengine-dictcontainer from the Japanese dictionary of Debian's open-jtalk-mecab-naist-jdic (its
# char.bin, matrix.bin, sys.dic and unk.dic). Without the package it is not built and the tests that need
# it skip. With TTS_PREBUILT_VOICES the file is copied from there when it exists.
set(TTS_NAIST_JDIC_DIR /var/lib/mecab/dic/open-jtalk/naist-jdic CACHE PATH
    "Directory of the Japanese dictionary (Debian open-jtalk-mecab-naist-jdic)")
set(_tts_naist_parts)
foreach(f char.bin matrix.bin sys.dic unk.dic)
  list(APPEND _tts_naist_parts ${TTS_NAIST_JDIC_DIR}/${f})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/front_model_rule.cmake)
tts_add_front_model(japanese_front FILE japanese.front LANG j
  WHEN EXISTS ${TTS_NAIST_JDIC_DIR}/sys.dic
  PARTS ${_tts_naist_parts}
  COMMENT "Packing voices/japanese.front from ${TTS_NAIST_JDIC_DIR}"
  MISSING "open-jtalk-mecab-naist-jdic is not installed (${TTS_NAIST_JDIC_DIR}): voices/japanese.front is not built and the tests that need it skip")
