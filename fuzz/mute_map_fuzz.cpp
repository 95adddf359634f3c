// libFuzzer entry for the mute map reader.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return morvane::fuzz::mute_map(data, size);
}
