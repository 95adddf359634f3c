// The words of morvane-cli record, read into its options.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "song/CONDUCT.h"

namespace morvane::cli {

struct RecordOptions {
  std::string out;        // the song or MIDI file written
  int input = 0;          // 0-based
  int echo_port = -1;     // 0-based output that echoes the input; -1: no echo
  int echo_channel = -1;  // 0-15 for the echo, -1 keeps each message's channel
  std::optional<song::Bbt> from;
  int track = -1;      // 0-based; -1: the first empty track
  double seconds = 0;  // 0: until q, Ctrl-C or the end of the song played
  std::string play;    // the song played while recording (overdub); empty: none
};

// Nullopt for unknown words, malformed values and a missing OUT.
std::optional<RecordOptions> parse_record_options(std::span<char* const> args);

}  // namespace morvane::cli
