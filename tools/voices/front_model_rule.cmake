# tts_add_front_model(TARGET FILE name.front LANG j|k WHEN condition... PARTS inputs...
#                     [MADE files...] [PREPARE command...] [DEPENDS targets...] COMMENT text MISSING text)
# The rule of one front model in voices/: copied from TTS_PREBUILT_VOICES when the file is there, else,
# when the condition holds, packed by ttsengine-dictcontainer from PARTS and then MADE (files the
# PREPARE command writes first, in the same step); otherwise MISSING is said and nothing is built.
include_guard(GLOBAL)

function(tts_add_front_model target)
  cmake_parse_arguments(A "" "FILE;LANG;COMMENT;MISSING" "WHEN;PARTS;MADE;PREPARE;DEPENDS" ${ARGN})
  set(_out ${TTS_VOICES_DIR}/${A_FILE})
  if(TTS_PREBUILT_VOICES AND EXISTS ${TTS_PREBUILT_VOICES}/${A_FILE})
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TTS_VOICES_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy ${TTS_PREBUILT_VOICES}/${A_FILE} ${TTS_VOICES_DIR}
      DEPENDS ${TTS_PREBUILT_VOICES}/${A_FILE}
      COMMENT "Copying voices/${A_FILE} from ${TTS_PREBUILT_VOICES}")
    add_custom_target(${target} ALL DEPENDS ${_out})
  elseif(${A_WHEN})
    set(_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${TTS_VOICES_DIR})
    if(A_PREPARE)
      list(APPEND _commands COMMAND ${A_PREPARE})
    endif()
    list(APPEND _commands COMMAND ttsengine-dictcontainer --lang ${A_LANG} ${_out} ${A_PARTS} ${A_MADE})
    add_custom_command(OUTPUT ${_out} ${_commands}
      DEPENDS ${A_DEPENDS} ttsengine-dictcontainer ${A_PARTS}
      COMMENT "${A_COMMENT}")
    add_custom_target(${target} ALL DEPENDS ${_out})
  else()
    message(STATUS "${A_MISSING}")
  endif()
endfunction()
