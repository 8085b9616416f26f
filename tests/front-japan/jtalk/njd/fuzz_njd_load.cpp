// The print-form reader on arbitrary bytes: no crash, and printing what it read then reading that
// again gives the same list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "front-japan/jtalk/njd/njd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  NJD first;
  NJD_load(&first, bytes);
  std::string printed;
  NJD_sprint(&first, printed, "\n");
  if (printed.empty()) return 0;
  NJD second;
  NJD_load(&second, printed);
  std::string again;
  NJD_sprint(&second, again, "\n");
  if (again != printed) __builtin_trap();
  return 0;
}
