// The file dialogs' name rules over the file system.
#include "shell/dialogs/file_name_rules.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace morvane::dialogs {

namespace fs = std::filesystem;

namespace {

// Turns filters and typed names into sorted listings and full paths, ignoring letter case when it
// matches and sorts. open_target and save_target first pass the typed name through join_path and
// then test the result on disk. The file system queries take error codes, so a failed one becomes
// an empty or false result instead of an exception. Case folding works on single bytes, cast to
// unsigned because tolower is undefined for negative values.
char fold(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The size test comes first because std::equal reads as many characters from b as a holds.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return fold(x) == fold(y); });
}

// Wildcard matching that returns to the last "*" on a mismatch, so a typed pattern of many
// stars costs no more than name length times pattern length.
bool glob(std::string_view name, std::string_view pattern) {
  // star is the last "*" passed and resume the name position where its run ends. For "x.sng"
  // against "*.SNG", "x" fails against ".", so the star takes it and the rest matches.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last star swallows one more character and the pattern after it is tried again.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool less_ignoring_case(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return fold(x) < fold(y); });
}

bool is_regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool matches_filter(std::string_view name, std::string_view filter) {
  return glob(name, filter);
}

std::string default_extension(std::string_view filter) {
  // substr(1) throws on an empty string, hence the test. The result is an extension only for
  // filters shaped like "*.SNG".
  return filter.empty() ? std::string() : std::string(filter.substr(1));
}

Listing list_directory(const std::string& directory, std::string_view filter) {
  Listing out;
  std::error_code ec;
  fs::directory_iterator it(directory, fs::directory_options::none, ec);
  if (ec) {
    out.error = ec.value();
    return out;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // A separate code for each entry: one whose type cannot be read is left out without ending the
    // loop.
    std::error_code type_ec;
    if (it->is_directory(type_ec))
      out.directories.push_back(name);
    else if (it->is_regular_file(type_ec) && matches_filter(name, filter))
      out.files.push_back(name);
  }
  std::sort(out.files.begin(), out.files.end(), less_ignoring_case);
  std::sort(out.directories.begin(), out.directories.end(), less_ignoring_case);
  // Added after the sort so that it stays first; the iterator itself does not yield "..".
  if (fs::path(directory).lexically_normal() != fs::path("/"))
    out.directories.insert(out.directories.begin(), "..");
  return out;
}

std::string join_path(const std::string& directory, std::string_view name) {
  fs::path p(name);
  if (p.is_relative()) p = fs::path(directory) / p;
  std::string s = p.lexically_normal().string();
  // "/a/b" with "../c/" normalises to "/a/c/" and loses its last slash; the root "/" keeps its
  // own.
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::optional<std::string> open_target(const std::string& directory, std::string_view typed,
                                       std::string_view filter) {
  if (typed.empty()) return std::nullopt;
  const std::string bare = join_path(directory, typed);
  // An exact name wins, so a file "song" is opened even when "song.SNG" lies beside it.
  if (is_regular(bare)) return bare;
  const fs::path wanted = fs::path(bare + default_extension(filter));
  if (is_regular(wanted)) return wanted.string();
  // The extension's letters in another case: "song" finds "song.sng" for "*.SNG".
  std::error_code ec;
  for (fs::directory_iterator it(wanted.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    // The whole name is compared without case, so "song" also finds "SONG.sng". With several such
    // files the first one the iterator yields is taken.
    if (equal_ignoring_case(it->path().filename().string(), wanted.filename().string()) &&
        is_regular(it->path()))
      return it->path().string();
  }
  return std::nullopt;
}

std::optional<SaveTarget> save_target(const std::string& directory, std::string_view typed,
                                      std::string_view filter) {
  // Tested on the typed text because join_path would drop the trailing slash and turn "sub/" into
  // a file name.
  if (typed.empty() || typed.back() == '/' || typed.find('\0') != std::string_view::npos)
    return std::nullopt;
  // Also taken before normalising: "sub/.." would otherwise become the name of the current
  // directory.
  const std::string typed_last = fs::path(typed).filename().string();
  if (typed_last.empty() || typed_last == "." || typed_last == "..") return std::nullopt;
  fs::path p(join_path(directory, typed));
  const std::string last = p.filename().string();
  // With "*.SNG", "tune" becomes "tune.sng"; a dot anywhere in the last part, as in "tune.v2",
  // keeps the name as typed.
  if (last.find('.') == std::string::npos) {
    std::string extension = default_extension(filter);
    std::transform(extension.begin(), extension.end(), extension.begin(), fold);
    p += extension;
  }
  std::error_code ec;
  const fs::path folder = p.parent_path();
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  if (fs::exists(p, ec)) {
    if (!is_regular(p)) return std::nullopt;
    return SaveTarget{p.string(), true};
  }
  // Creating a new file needs write permission on its folder.
  if (::access(folder.c_str(), W_OK) != 0) return std::nullopt;
  return SaveTarget{p.string(), false};
}

}  // namespace morvane::dialogs
