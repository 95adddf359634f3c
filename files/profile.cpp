// The profile file: parsing, lookups and saving.
#include "files/profile.h"

#include <sys/stat.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "files/file_io.h"

namespace morvane::files {

namespace {

// Turns INI text into a map of sections, answers lookups from it and writes it back. ProfileFile
// loads the file once, in its constructor; get, get_int and set then touch only memory until save
// writes the whole map. ReadProfile and WriteProfile translate between that map and UserSettings,
// so keys they do not know survive a save.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The search starts at 1 to skip a root slash: /a/b/c.ini makes /a, then /a/b, and leaves the last
// part alone. Results are ignored because a folder that already exists also counts as an error.
void make_directories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0755);
}

}  // namespace

std::map<std::string, std::map<std::string, std::string>> parse_profile(std::string_view text) {
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string section;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    // The last line may lack a newline: substr has then taken all that was left, and emptying text
    // ends the loop.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // For [USER] close is 5, so the four characters from 1 are taken. Without a closing bracket
      // the previous section stays current.
      if (close != std::string_view::npos) section = std::string(trim(line.substr(1, close - 1)));
      continue;
    }
    // The first = splits the line, so A=b=c stores b=c under A. Keys ahead of any section are
    // dropped, and a repeated key keeps its last value.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || section.empty()) continue;
    sections[section][std::string(trim(line.substr(0, eq)))] =
        std::string(trim(line.substr(eq + 1)));
  }
  return sections;
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
  FileBytes file = read_whole_file(path_);
  if (!file.error)
    sections_ = parse_profile(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

std::string ProfileFile::get(const std::string& section, const std::string& key,
                             const std::string& fallback) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return fallback;
  const auto k = s->second.find(key);
  return k == s->second.end() ? fallback : k->second;
}

int ProfileFile::get_int(const std::string& section, const std::string& key, int fallback) const {
  const std::string text = get(section, key, "");
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits an int: 12x, an overflowing value and the empty text
  // of an absent key all give fallback.
  return error == std::errc{} && end == text.data() + text.size() && !text.empty() ? value
                                                                                   : fallback;
}

void ProfileFile::set(const std::string& section, const std::string& key,
                      const std::string& value) {
  sections_[section][key] = value;
}

bool ProfileFile::save() const {
  make_directories(path_);
  std::string text;
  // Maps iterate in sorted order, so sections and keys are written by name, whatever their order
  // in the file that was read.
  for (const auto& [section, keys] : sections_) {
    text += "[" + section + "]\n";
    for (const auto& [key, value] : keys) text += key + "=" + value + "\n";
    text += "\n";
  }
  SafeFileWriter out(path_);
  out.write(text.data(), text.size());
  // The writer remembers a failed write, so commit's result covers the write above as well.
  return out.commit();
}

std::string profile_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // An empty variable counts as unset. With no HOME either, the path starts at ./.config.
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/morvane/" + PROFILE_NAME;
}

UserSettings ReadProfile(const ProfileFile& profile) {
  UserSettings s;
  s.save_layout = profile.get_int("USER", "SAVELAYOUT", 0);
  s.save_settings = profile.get_int("USER", "SAVESETTINGS", 0);
  // A stored 0 becomes 1 and 90 becomes 60, while an absent or unreadable value gives 5.
  s.interval = std::clamp(profile.get_int("USER", "INTERVAL", 5), 1, 60);
  s.autosave = profile.get_int("USER", "AUTOSAVE", 0);
  return s;
}

bool WriteProfile(ProfileFile& profile, const UserSettings& s) {
  profile.set("USER", "SAVELAYOUT", std::to_string(s.save_layout));
  profile.set("USER", "SAVESETTINGS", std::to_string(s.save_settings));
  profile.set("USER", "INTERVAL", std::to_string(std::clamp(s.interval, 1, 60)));
  profile.set("USER", "AUTOSAVE", std::to_string(s.autosave));
  return profile.save();
}

}  // namespace morvane::files
