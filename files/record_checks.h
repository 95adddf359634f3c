// Checks of settings records read from files: values that no part of the program expects
// are brought back into range, and settings no song can run with are recognised.
#pragma once

#include "song/seqinfo.h"
#include "song/trkinfo.h"

namespace morvane::files {

// Every field of a track's settings within what the program handles; a valid record is left
// exactly as it is.
void repair_track_settings(song::TrkInfo& t);

// Settings a song can run with: a resolution, a meter of 1-32 beats and a beat of 1-32.
bool usable_settings(const song::SeqInfo& s);

}  // namespace morvane::files
