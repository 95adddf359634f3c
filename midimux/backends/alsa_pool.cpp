// The kernel's pool figures of another sequencer client.
#include "midimux/backends/alsa_pool.h"

#include <sound/asequencer.h>
#include <sys/ioctl.h>

namespace morvane::midimux {

int receiver_free_cells(int seq_fd, int client) {
  snd_seq_client_pool pool{};
  pool.client = client;
  if (seq_fd < 0 || ioctl(seq_fd, SNDRV_SEQ_IOCTL_GET_CLIENT_POOL, &pool) < 0 ||
      pool.input_pool <= 0)
    return -1;
  return pool.input_free;
}

}  // namespace morvane::midimux
