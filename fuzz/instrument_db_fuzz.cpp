// libFuzzer entry for the instrument db reader.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return morvane::fuzz::instrument_db(data, size);
}
