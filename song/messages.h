// Numbered messages, the out-of-memory box, file errors and internal-error reports, shown
// through Host with the texts of the resource string table.
#pragma once

#include <string>
#include <string_view>

#include "song/host.h"

namespace morvane {

// The numbers of the messages that more than one module shows; a message that only one
// module shows is named in that module.
inline constexpr int MSG_WRITE_PROBLEM = 2;
inline constexpr int MSG_READ_PROBLEM = 4;
inline constexpr int MSG_NOT_VALID = 7;
inline constexpr int MSG_TOO_MANY_EVENTS = 15;
inline constexpr int MSG_ONLY_ONE_TRACK = 22;
inline constexpr int MSG_CONDUCTOR_FULL = 27;
inline constexpr int MSG_BAR_DEFINED = 40;
inline constexpr int MSG_WRITE_FAILED = 85;

// A failed open: the system's error code, as the file-error table numbers it, and the path.
struct OpenFileRecord {
  int error_code = 0;
  std::string path;
};

int ShowMessage(Host& host, int id);
// Asks message id with the given buttons; returns the Answer.
int AskMessage(Host& host, int id, Buttons buttons);
int ShowOutOfMemory(Host& host);
void ReportFileError(Host& host, const OpenFileRecord& record);
void ReportAssertion(Host& host, std::string_view expression, std::string_view source, int line);
void ReportInternalError(Host& host, std::string_view source, int line);

// The file-error table's code for an errno value (2 for ENOENT, 5 for EACCES ...); codes
// with no counterpart give 13, "Invalid data".
int file_error_code(int errno_value);
// The text of a file-error code; empty for codes the table does not hold.
std::string_view file_error_text(int code);

// The built-in copy of the resource string table, for hosts without the resource bundle.
std::string_view builtin_string(int id);

}  // namespace morvane
