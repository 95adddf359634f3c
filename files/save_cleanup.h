// What a signal that ends the program undoes of the saves in progress: their temporary files
// are removed, and a file being written in place gets its previous content back from its
// backup copy, which is then removed. SIGINT, SIGTERM and SIGHUP are caught only while their
// action is the default one: a program that handles them itself ends its saves normally.
#pragma once

#include <string>

namespace morvane::files::save_cleanup {

// Each returns a slot for forget, or -1 when every slot is taken (that save then goes on
// unwatched).
int watch_temp(const std::string& temp);
int watch_in_place(int target_fd, int backup_fd, const std::string& backup);
void forget(int slot);

// Writes the whole of from's content over to's, which is cut to that length; from offset 0
// whatever either file's position. Only calls that a signal handler may make.
bool copy_whole(int from, int to);

}  // namespace morvane::files::save_cleanup
