// How much room a receiver of the ALSA sequencer has left. Kept apart from the rest of the
// backend: it asks the kernel directly, with the kernel's own declarations, which clash with
// libasound's.
#pragma once

namespace morvane::midimux {

// Free event cells in the input pool of a user-space client, asked through the sequencer
// opened on seq_fd; -1 for a kernel client (which has no such pool) or when the kernel does
// not say.
int receiver_free_cells(int seq_fd, int client);

}  // namespace morvane::midimux
