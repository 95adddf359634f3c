// The bodies of the fuzz targets, one per reader, shared by the libFuzzer programs and the
// test that replays the seed corpus and every crash case found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane::fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

struct NamedTarget {
  std::string_view name;  // also the folder of its seeds and crash cases
  Target run;
};

int midi_file(const uint8_t* data, size_t size);
int song_file(const uint8_t* data, size_t size);
int old_song_file(const uint8_t* data, size_t size);
int config_file(const uint8_t* data, size_t size);
int layout_file(const uint8_t* data, size_t size);
int mute_map(const uint8_t* data, size_t size);
int instrument_db(const uint8_t* data, size_t size);
int comment_file(const uint8_t* data, size_t size);

const std::vector<NamedTarget>& all_targets();

}  // namespace morvane::fuzz
