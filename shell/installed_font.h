// The program's bundled fonts are the files Debian installs (DejaVu, DSEG7): where the very
// same file is installed, the program uses it instead of adding its own copy, which saves the
// font database reading the font a second time at every start.
#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// The family of the installed font file named file_name (no folder) whose contents are data,
// or empty when none is installed or the installed one differs. A copy counts as the same
// when its size and its table directory, which holds a checksum of every table, are.
QString installed_copy_family(const char* file_name, const QByteArray& data);

}  // namespace morvane
