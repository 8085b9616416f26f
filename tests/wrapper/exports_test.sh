#!/usr/bin/env bash
# The library exports exactly the functions of include/ttsengine.h and sg_log_level. Argument: the
# library file. Skips (77) when nm is missing.
set -euo pipefail
lib=$1
command -v nm >/dev/null || { echo "skipped: nm (binutils) is not installed"; exit 77; }
expected=$(cat <<'LIST'
addEcho(void*, float, float)
addNewModel(char const*, char const*)
addNewModel(char*, long, char*, long)
addWord(void*, char*)
buildDict(void*)
checkModelFile(char*, long)
clearUserDict(void*)
finalize(void*)
getAddPitch(void*)
getInformation[abi:cxx11](void*)
getKernelVersion[abi:cxx11]()
getModelFileInformation[abi:cxx11](char*, long)
getMulPitch(void*)
getReverbVolume(void*)
getSpeed(void*)
getTotalTime(void*)
getVolume(void*)
resetEcho(void*)
setAddPitch(void*, float)
setDebugFile(void*, char const*)
setMulPitch(void*, int)
setReverbVolume(void*, float)
setSpeed(void*, float)
setTraceDir(void*, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >)
setVolume(void*, float)
sg_log_level
synthesis(void*, char const*, char*, int&)
synthesis_align(void*, char const*, char*, int&, int, std::vector<float, std::allocator<float> >&)
LIST
)
# Defined dynamic symbols, demangled, without address and type.
actual=$(nm -D --defined-only -C "$lib" | sed -E 's/^[0-9a-fA-F]* +[A-Za-z] +//' | LC_ALL=C sort)
if [ "$actual" != "$(echo "$expected" | LC_ALL=C sort)" ]; then
  echo "exported symbols differ from the header's (< expected, > exported):"
  diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual") || true
  exit 1
fi
echo "28 symbols exported, as the header declares"
