# cmake -DSOURCES=dir -DWORK=dir -DOUT=dir -DINDEXER=mecab-dict-index -DZSTD=zstd -P compile_korean_dic.cmake
# Unpacks the lexicon beside the definition files in WORK and compiles them into OUT.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${OUT})
foreach(f char.def unk.def matrix.def pos-id.def left-id.def right-id.def dicrc)
  file(COPY ${SOURCES}/${f} DESTINATION ${WORK})
endforeach()
execute_process(COMMAND ${ZSTD} -q -d -f ${SOURCES}/lexicon.csv.zst -o ${WORK}/lexicon.csv
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zstd could not unpack ${SOURCES}/lexicon.csv.zst")
endif()
execute_process(COMMAND ${INDEXER} -d ${WORK} -o ${OUT} -f UTF-8 -t UTF-8
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  string(REGEX REPLACE "[^\n]*\r" "" log "${log}")
  message(FATAL_ERROR "mecab-dict-index failed:\n${log}")
endif()
# Written, not copied, so that the copy is newer than every input.
file(READ ${SOURCES}/dicrc dicrc)
file(WRITE ${OUT}/dicrc "${dicrc}")
file(REMOVE_RECURSE ${WORK})
