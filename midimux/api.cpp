// The C entry points of libmidimux.so. One driver serves the process: it is made when the
// first port opens and ends when the last one closes.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "midimux/config.h"
#include "midimux/core.h"
#include "midimux/midimux.h"

using morvane::midimux::Core;
using morvane::midimux::DeviceStarts;

namespace {

// Forwards a C interface to one Core shared by the process. MxOpen makes the core under
// g_open_mutex and publishes it through the atomic g_core; MxClose withdraws and deletes it when
// close_port returns true. Calls that act on the running core load the pointer without the lock
// and give a fixed answer when there is none. The configuration path, virtual clock and deferred
// starts are used when a core is made, so their setters refuse while one exists.
std::mutex g_open_mutex;  // MxOpen and MxClose only
std::atomic<Core*> g_core{nullptr};
std::string g_config_override;
bool g_virtual = false;
bool g_defer_starts = false;

Core* core() {
  // The acquire pairs with the release store in MxOpen: a thread that sees the pointer also sees
  // the fully constructed Core behind it.
  return g_core.load(std::memory_order_acquire);
}

}  // namespace

extern "C" {

int MxOpen(void*, MxNotifyFn notify, void* context, int kind, MxBlockHeader* input,
           MxBlockHeader* output) {
  if (kind != MX_KIND_SEQUENCER && kind != MX_KIND_DIRECT) return 0;
  std::lock_guard lock(g_open_mutex);
  Core* c = core();
  bool made = false;
  if (!c) {
    int errors = 0;
    const auto cfg =
        morvane::midimux::load_config(morvane::midimux::config_path(g_config_override), errors);
    c = new Core(cfg, errors, g_virtual, {},
                 g_defer_starts ? DeviceStarts::WhenBegun : DeviceStarts::AtOpen);
    made = true;
  }
  const int handle = c->open_port(kind, notify, context, input, output);
  // Only a core made by this very call is deleted, and it has not been published yet, so no other
  // thread can have it. A core that was already there stays for its open ports even when this port
  // is refused.
  if (handle == 0 && made) {
    delete c;
    return 0;
  }
  g_core.store(c, std::memory_order_release);
  return handle;
}

void MxClose(int handle) {
  std::lock_guard lock(g_open_mutex);
  Core* c = core();
  if (c && c->close_port(handle)) {
    // The pointer is cleared before the delete, so a call that loads it afterwards finds no core.
    g_core.store(nullptr, std::memory_order_release);
    delete c;
  }
}

int32_t MxGetParam(int param) {
  return core() ? core()->get_param(param) : 0;
}

int MxOutputName(char* buffer26, int output_index, int) {
  if (!core()) {
    if (buffer26) buffer26[0] = '\0';
    return -1;
  }
  return core()->output_name(buffer26, output_index);
}

int MxSetTempoMap(int handle, MxBlockHeader* block) {
  return core() ? core()->set_tempo_map(handle, block) : 0;
}

int MxStart(int) {
  return core() ? core()->start() : 0;
}
void MxStop(void) {
  if (core()) core()->stop();
}
int MxSend(int handle, const uint8_t* message, int port) {
  // Without a core the answer is 1 here, where MxStart and MxSetTempoMap answer 0.
  return core() ? core()->send(handle, message, port) : 1;
}
void MxLocateMs(int32_t milliseconds) {
  if (core()) core()->locate_ms(milliseconds);
}
void MxLocate(int32_t ticks) {
  if (core()) core()->locate(ticks);
}
void MxSetParam(int param, int32_t value) {
  if (core()) core()->set_param(param, value);
}
void MxAckPosition(int) {
  if (core()) core()->ack_position();
}
void MxFastForward(void) {
  if (core()) core()->fast_forward();
}
void MxEndFastForward(void) {
  if (core()) core()->end_fast_forward();
}
void MxThruChannel(int input_index, int channel) {
  if (core()) core()->thru_channel(input_index, channel);
}
void MxThruPort(int input_index, int output_port) {
  if (core()) core()->thru_port(input_index, output_port);
}
void MxReset(void) {
  if (core()) core()->reset();
}

int MxGetStatistics(MxStatistics* out, int size) {
  if (!core() || !out || size <= 0) return 0;
  const MxStatistics s = core()->stats().snapshot();
  // Copies no more than the caller has room for, so a caller that knows only a shorter
  // MxStatistics gets its leading part. The result is the number of bytes written.
  const size_t n = std::min(sizeof s, static_cast<size_t>(size));
  std::memcpy(out, &s, n);
  return static_cast<int>(n);
}

void MxResetStatistics(void) {
  if (core()) core()->stats().clear();
}

int MxOutputInfo(int index, MxDeviceInfo* out) {
  return core() && out && core()->output_info(index, *out) ? 1 : 0;
}

int MxInputInfo(int index, MxDeviceInfo* out) {
  return core() && out && core()->input_info(index, *out) ? 1 : 0;
}

int MxSetConfigPath(const char* path) {
  std::lock_guard lock(g_open_mutex);
  if (core()) return 0;
  g_config_override = path ? path : "";
  return 1;
}

int MxConfigPath(char* buffer, int size) {
  std::lock_guard lock(g_open_mutex);
  const std::string p = morvane::midimux::config_path(g_config_override);
  if (!buffer || size <= 0) return 0;
  // One byte is kept for the terminator. A 10-character path in a buffer of 8 gives n = 7, a zero
  // at buffer[7] and the result 0, which tells the caller that the path was cut.
  const size_t n = std::min(p.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, p.data(), n);
  buffer[n] = '\0';
  return n == p.size() ? 1 : 0;
}

int MxUseVirtualClock(int on) {
  std::lock_guard lock(g_open_mutex);
  if (core()) return 0;
  g_virtual = on != 0;
  return 1;
}

int MxDeferDeviceStarts(int on) {
  std::lock_guard lock(g_open_mutex);
  if (core()) return 0;
  g_defer_starts = on != 0;
  return 1;
}

int MxBeginDeviceStarts(void) {
  if (!core()) return 0;
  core()->begin_device_starts();
  return 1;
}

int64_t MxClockNowUs(void) {
  return core() ? core()->now_us() : 0;
}

int MxAdvanceClock(int64_t microseconds) {
  return core() ? core()->advance(microseconds) : 0;
}

int MxInjectInput(int input_index, const uint8_t* bytes, int count) {
  // A negative count has to be refused before the cast, which would turn it into a huge size.
  if (!core() || count < 0) return 0;
  return core()->inject_input(input_index, bytes, static_cast<size_t>(count));
}

int MxSetCapturePath(const char* path) {
  return core() ? core()->set_capture_path(path) : 0;
}

int MxRenderWav(const char* path) {
  return core() ? core()->render_wav(path) : 0;
}

}  // extern "C"
