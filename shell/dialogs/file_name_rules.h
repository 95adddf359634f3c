// The name rules of the file dialogs, without windows: wildcard filters matched without
// regard to case (a filter "*.SNG" lists "song.sng"), the default extension, the listing of a
// directory, and which file a typed name stands for when opening or saving. Names are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::dialogs {

bool has_wildcard(std::string_view name);
// A name against a filter of "*" and "?" wildcards, letters compared without regard to case.
bool matches_filter(std::string_view name, std::string_view filter);
// The filter without its first character: ".SNG" for "*.SNG".
std::string default_extension(std::string_view filter);

struct Listing {
  std::vector<std::string> files;        // regular files matching the filter, sorted
  std::vector<std::string> directories;  // ".." (but at the root) and the subdirectories
  int error = 0;                         // errno when the directory cannot be read
};
Listing list_directory(const std::string& directory, std::string_view filter);

// The directory a relative name leads to from directory, normalised; an absolute name
// stands for itself.
std::string join_path(const std::string& directory, std::string_view name);

// Opening: the existing file the typed name stands for, else the name with the filter's
// extension (its letters in any case); none when neither exists.
std::optional<std::string> open_target(const std::string& directory, std::string_view typed,
                                       std::string_view filter);

struct SaveTarget {
  std::string path;
  bool exists = false;
};
// Saving: the typed name, with the filter's extension (in lower case, as names are written
// here) when its last part has none; none when the name is not a file name that can be
// written (an empty last part, a directory, a folder that is missing or not writable).
std::optional<SaveTarget> save_target(const std::string& directory, std::string_view typed,
                                      std::string_view filter);

}  // namespace morvane::dialogs
