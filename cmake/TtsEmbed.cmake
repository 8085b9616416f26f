# Script mode: IN (data file), OUT (generated C++ source), VAR (symbol name).
# Bytes are written as character literals ('\xNN'), which a char array takes without narrowing.
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _n)
math(EXPR _bytes "${_n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," _arr "${_hex}")
string(REPEAT "'.x..'," 16 _row)
string(REGEX REPLACE "(${_row})" "\\1\n" _arr "${_arr}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\nextern const char ${VAR}[];\nextern const unsigned long ${VAR}_size;\nconst char ${VAR}[] = {\n${_arr}'\\0'};\nconst unsigned long ${VAR}_size = ${_bytes};\n")
