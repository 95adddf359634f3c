// libFuzzer entry for the old song file reader.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return morvane::fuzz::old_song_file(data, size);
}
