// The program's directory as Qt strings. The directory itself is decided in one place,
// song/program_directory.h (the running binary's folder, or MORVANE_PROGRAM_DIR); these only
// convert its paths for the Qt calls that open the program's own files.
#pragma once

#include <QString>

namespace morvane {

// program_directory() as a file name Qt opens.
QString program_dir();

// program_path(name) as a file name Qt opens.
QString program_file(const QString& name);

}  // namespace morvane
