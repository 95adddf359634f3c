// Numbered messages and internal-error reports.
#include "song/messages.h"

#include <cerrno>
#include <cstdio>
#include <span>
#include <string>

namespace morvane {

namespace {

// Turns message numbers and error records into boxes shown through Host. Numbered messages take
// their text from the host's strings, cut to a length by loaded, and use the fixed caption; the
// reports build their text here and load only the caption. The two compiled-in tables serve
// builtin_string and file_error_text, which search them without a host.
struct TextEntry {
  int id;
  const char* text;
};

constexpr TextEntry STRING_TABLE[] = {
#include "string_table.inc"
};

constexpr TextEntry FILE_ERROR_TABLE[] = {
#include "file_error_table.inc"
};

// Linear search in which the first entry with the id wins; an id that is not found gives an empty
// view.
std::string_view lookup(std::span<const TextEntry> table, int id) {
  for (const TextEntry& e : table)
    if (e.id == id) return e.text;
  return {};
}

// A message box holds at most this many characters of a loaded string.
std::string loaded(Host& host, int id, size_t limit) {
  std::string text = host.load_string(id);
  // resize would pad a shorter string with NULs, so it runs only when the text is too long.
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

std::string_view builtin_string(int id) {
  return lookup(STRING_TABLE, id);
}

std::string_view file_error_text(int code) {
  return lookup(FILE_ERROR_TABLE, code);
}

int ShowMessage(Host& host, int id) {
  return host.message_box(loaded(host, id, 79), CAPTION, Buttons::Ok, Icon::None, false);
}

int AskMessage(Host& host, int id, Buttons buttons) {
  return host.message_box(loaded(host, id, 255), CAPTION, buttons, Icon::Question, false);
}

int ShowOutOfMemory(Host& host) {
  return host.message_box(loaded(host, 72, 38), CAPTION, Buttons::Ok, Icon::None, false);
}

void ReportFileError(Host& host, const OpenFileRecord& record) {
  // A code missing from the table adds no text, so the box then starts with the colon and still
  // shows the path.
  const std::string text = std::string(file_error_text(record.error_code)) + ": " + record.path;
  host.message_box(text, host.load_string(73), Buttons::Ok, Icon::Exclamation, true);
}

// The finished text reads like Exp: n > 0 FILE: a.cpp, LINE: 12.
void ReportAssertion(Host& host, std::string_view expression, std::string_view source, int line) {
  const std::string text = "Exp: " + std::string(expression) + " FILE: " + std::string(source) +
                           ", LINE: " + std::to_string(line);
  host.message_box(text, host.load_string(71), Buttons::Ok, Icon::Exclamation, true);
}

void ReportInternalError(Host& host, std::string_view source, int line) {
  const std::string text = "FILE: " + std::string(source) + ", LINE: " + std::to_string(line);
  host.message_box(text, host.load_string(71), Buttons::Ok, Icon::Exclamation, true);
}

// Several errno values may share a code, so the errno can't be recovered from the result: EACCES,
// EPERM and EROFS give 5. Zero stays 0.
int file_error_code(int errno_value) {
  switch (errno_value) {
    case 0:
      return 0;
    case ENOSYS:
      return 1;
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EFAULT:
      return 9;
    case ENODEV:
    case ENXIO:
      return 15;
    case EBUSY:
      return 16;
    case EISDIR:
      return 19;
    case EINVAL:
      return 19;
    case E2BIG:
    case ENAMETOOLONG:
      return 20;
    case ENOEXEC:
      return 21;
    case EXDEV:
      return 22;
    case EDOM:
      return 33;
    case ERANGE:
    case EFBIG:
      return 34;
    case EEXIST:
      return 35;
    case EDEADLK:
      return 36;
    default:
      return 13;
  }
}

}  // namespace morvane
