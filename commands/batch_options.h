// Command line options of the batch edit: the option list and the parsers of the values it
// holds (numbers, track lists, positions, relations, note names).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "song/CONDUCT.h"
#include "song/event_filter.h"
#include "song/key_tables.h"
#include "song/song.h"

namespace morvane::commands {

// "--name value" pairs and bare flags, in order; each can be asked for once or repeatedly.
class BatchOptions {
 public:
  // Returns false with error set for an option without its value.
  bool parse(std::span<const std::string_view> args, std::string& error);
  bool flag(std::string_view name);
  std::optional<std::string> value(std::string_view name);
  std::vector<std::string> values(std::string_view name);
  // The first option nobody asked for, or empty.
  std::string unused() const;

 private:
  struct Item {
    std::string name, value;
    bool used = false;
  };
  std::vector<Item> items_;
};

std::optional<int64_t> parse_number(std::string_view text);
// "1,3-5" (1-based, "all" for every track) into 0-based tracks.
std::optional<std::vector<int>> parse_tracks(std::string_view text);
// "BAR:BEAT:TICK" into a position.
std::optional<song::Bbt> parse_position(std::string_view text);
// A pitch as a number 0-count-1 or a name of the current table.
std::optional<int> parse_pitch(const song::NoteNames& names, std::string_view text, int count);
// "REL[:A[:B]]" with the relation's name as the filter dialog lists it, dashed and lower case
// ("all", "equal", "not-equal", "less-than", "greater-than", "inside", "outside").
std::optional<int> parse_relation(std::string_view text);
// Picks a word out of a list of names (lower case, case ignored); -1 for none.
int choose(std::string_view text, std::span<const std::string_view> names);

// Splits text at each separator.
std::vector<std::string_view> split(std::string_view text, char separator);

}  // namespace morvane::commands
