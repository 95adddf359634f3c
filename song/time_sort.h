// The stable sort of records by time behind sort_track: a merge for tracks that are nearly in
// order (an edit moved a few records, or moved many by a little), a radix sort for the rest.
#pragma once

#include "song/event.h"

namespace morvane::song {

// Sorts [begin, end) by time, stably. Returns 0, with nothing changed, when the work buffer
// cannot be had.
[[nodiscard]] int sort_by_time(Event* begin, Event* end);

}  // namespace morvane::song
