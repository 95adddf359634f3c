// libFuzzer entry for the layout file reader.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return morvane::fuzz::layout_file(data, size);
}
