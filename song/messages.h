// Numbered messages, the out-of-memory box, file errors and internal-error reports, shown
// through Host with the texts of the resource string table.
#pragma once

#include <string>
#include <string_view>

#include "song/host.h"

namespace morvane {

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
