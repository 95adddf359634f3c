// Paths of the program's own files: the folder the program runs from plus a file name.
#pragma once

#include <QString>

namespace morvane {

// The program's directory (where mrvres.rcc, libmidimux.so and the set-up files live).
// MORVANE_PROGRAM_DIR overrides it, for tests that run from another folder.
QString program_dir();

// The program's directory joined with name. There is no length limit: a deep install folder
// opens its own files, and a name is never cut short into another file's name.
QString program_file(const QString& name);

}  // namespace morvane
