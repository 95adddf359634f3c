// The user's preferences: a small INI file in $XDG_CONFIG_HOME/morvane/ ("MRVWIN.INI"), with
// the USER section's keys and any other sections kept as they were written.
#pragma once

#include <map>
#include <string>

namespace morvane::files {

inline constexpr const char* PROFILE_NAME = "MRVWIN.INI";

struct UserSettings {
  int save_layout = 0;    // SAVELAYOUT: write the layout on exit
  int save_settings = 0;  // SAVESETTINGS: write the configuration on exit
  int interval = 5;       // INTERVAL: autosave minutes, 1-60
  int autosave = 0;       // AUTOSAVE
  bool operator==(const UserSettings&) const = default;
};

class ProfileFile {
 public:
  // Reads the file; a missing or unreadable one gives an empty profile.
  explicit ProfileFile(std::string path);
  // The integer of a key, or fallback when it is absent or not a number.
  int get_int(const std::string& section, const std::string& key, int fallback) const;
  std::string get(const std::string& section, const std::string& key,
                  const std::string& fallback) const;
  void set(const std::string& section, const std::string& key, const std::string& value);
  // Writes the whole profile through a temporary file; false on failure.
  bool save() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

// The profile's path: $XDG_CONFIG_HOME/morvane/MRVWIN.INI, else ~/.config/morvane/MRVWIN.INI.
std::string profile_path();
// Parses INI text into sections; lines it cannot read are skipped.
std::map<std::string, std::map<std::string, std::string>> parse_profile(std::string_view text);

UserSettings ReadProfile(const ProfileFile& profile);
// Writes the four keys into the USER section, as "%d", and saves the file.
bool WriteProfile(ProfileFile& profile, const UserSettings& settings);

}  // namespace morvane::files
