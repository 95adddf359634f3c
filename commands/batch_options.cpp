// Parsing the batch edit's options.
#include "commands/batch_options.h"

#include <cctype>
#include <charconv>

#include "commands/key_signature.h"

namespace morvane::commands {

namespace {

// Options that take no value.
constexpr std::string_view FLAGS[] = {"--reverse", "--merge"};

// An option missing from FLAGS is taken to need a value, so a new bare flag must be added there or
// parse would swallow the word after it.
bool is_flag(std::string_view name) {
  for (std::string_view f : FLAGS)
    if (f == name) return true;
  return false;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a signed char gives for bytes above 0x7F,
  // hence the unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Checks only the shape of the list. An unknown name is stored like any other and comes to light
// later through unused().
bool BatchOptions::parse(std::span<const std::string_view> args, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (name.substr(0, 2) != "--") {
      error = "unexpected word '" + std::string(name) + "'";
      return false;
    }
    if (is_flag(name)) {
      items_.push_back({std::string(name), "", false});
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "option " + std::string(name) + " needs a value";
      return false;
    }
    // The next word is taken as it is, even with a leading dash, so "--amount -3" works. The
    // increment steps over it.
    items_.push_back({std::string(name), std::string(args[++i]), false});
  }
  return true;
}

bool BatchOptions::flag(std::string_view name) {
  bool found = false;
  for (Item& item : items_)
    if (item.name == name) found = item.used = true;
  return found;
}

// The last of several wins: "--grid 8 --grid 16" gives "16". The earlier ones are marked used as
// well, so they are not reported as leftovers.
std::optional<std::string> BatchOptions::value(std::string_view name) {
  std::optional<std::string> found;
  for (Item& item : items_) {
    if (item.name != name) continue;
    item.used = true;
    found = item.value;
  }
  return found;
}

// Keeps every repeat in the order typed, for options that add up.
std::vector<std::string> BatchOptions::values(std::string_view name) {
  std::vector<std::string> found;
  for (Item& item : items_) {
    if (item.name != name) continue;
    item.used = true;
    found.push_back(item.value);
  }
  return found;
}

std::string BatchOptions::unused() const {
  for (const Item& item : items_)
    if (!item.used) return item.name;
  return {};
}

// Returns at least one part, so callers may read parts[0] unchecked; "1,,3" gives an empty middle
// part. The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

std::optional<int64_t> parse_number(std::string_view text) {
  int64_t v = 0;
  // from_chars accepts a minus but no plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be used up, so "12x" fails, as does a number too large for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::optional<std::vector<int>> parse_tracks(std::string_view text) {
  std::vector<int> tracks;
  if (lower(text) == "all") {
    for (int t = 0; t < song::NUM_TRACKS; ++t) tracks.push_back(t);
    return tracks;
  }
  for (std::string_view part : split(text, ',')) {
    // A single number is its own first and last: "1,3-5" gives 0, 2, 3, 4. Repeats are kept, so
    // "2,2" gives 1 twice.
    const auto ends = split(part, '-');
    if (ends.size() > 2) return std::nullopt;
    const auto first = parse_number(ends.front());
    const auto last = parse_number(ends.back());
    if (!first || !last || *first < 1 || *last > song::NUM_TRACKS || *first > *last)
      return std::nullopt;
    for (int64_t t = *first; t <= *last; ++t) tracks.push_back(static_cast<int>(t - 1));
  }
  return tracks;
}

std::optional<song::Bbt> parse_position(std::string_view text) {
  const auto parts = split(text, ':');
  if (parts.size() != 3) return std::nullopt;
  const auto bar = parse_number(parts[0]), beat = parse_number(parts[1]),
             tick = parse_number(parts[2]);
  // Negative values are refused before the casts to unsigned, where they would turn into huge
  // positions.
  if (!bar || !beat || !tick || *bar < 0 || *beat < 0 || *tick < 0 || *bar > 0xFFFF ||
      *beat > 0xFFFF || *tick > 0xFFFFFF)
    return std::nullopt;
  return song::Bbt{static_cast<uint32_t>(*bar), static_cast<uint32_t>(*beat),
                   static_cast<uint32_t>(*tick)};
}

std::optional<int> parse_pitch(const song::NoteNames& names, std::string_view text, int count) {
  // A number out of range fails at once and is not looked up as a name. count itself is already
  // too large: with 128, the highest pitch is 127.
  if (const auto n = parse_number(text)) {
    if (*n < 0 || *n >= count) return std::nullopt;
    return static_cast<int>(*n);
  }
  const int p = parse_note_name(names, text, count);
  return p < 0 ? std::nullopt : std::optional<int>(p);
}

// Only text is lowered, so an entry in names with a capital could never match.
int choose(std::string_view text, std::span<const std::string_view> names) {
  const std::string word = lower(text);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == word) return static_cast<int>(i);
  return -1;
}

std::optional<int> parse_relation(std::string_view text) {
  static constexpr std::string_view NAMES[] = {"all",          "equal",  "not-equal", "less-than",
                                               "greater-than", "inside", "outside"};
  // The index is the relation's value, so the order of NAMES is fixed: "less-than" gives 3.
  const int r = choose(text, NAMES);
  return r < 0 ? std::nullopt : std::optional<int>(r);
}

}  // namespace morvane::commands
