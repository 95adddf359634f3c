// Finding the program's directory once.
#include "song/program_directory.h"

#include <unistd.h>

#include <cstdlib>

namespace morvane {

namespace {

// Finds the program's folder on first use and keeps it in one function-local static that the
// getter, the setter and program_path share, so changing the environment variable after that has
// no effect.
std::string binary_directory() {
  if (const char* set = std::getenv("MORVANE_PROGRAM_DIR"); set && *set) return set;
  char buffer[4096];
  // readlink adds no terminating NUL, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  const std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string& directory_storage() {
  static std::string directory = binary_directory();
  return directory;
}

}  // namespace

const std::string& program_directory() {
  return directory_storage();
}

void set_program_directory(std::string directory) {
  directory_storage() = std::move(directory);
}

std::string program_path(std::string_view name) {
  return program_directory() + "/" + std::string(name);
}

}  // namespace morvane
