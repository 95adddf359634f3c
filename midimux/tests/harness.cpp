// The virtual-clock driver fixture shared by the driver's tests.
#include "midimux/tests/harness.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "midimux/midi_bytes.h"
#include "midimux/ring.h"

namespace morvane::midimux::testing {

namespace {

// The driver hands back the context given to MxOpen, here the fixture itself. The notice is stored
// before it is acknowledged, so the list is up to date whatever the acknowledgement leads to.
void record_notice(void* context, uint32_t message, uint32_t wparam, int32_t lparam) {
  auto* d = static_cast<VirtualDriver*>(context);
  d->notices.push_back({message, wparam, lparam});
  if (message == MX_NOTIFY_POSITION && d->auto_ack) MxAckPosition(d->seq);
}

// The process id separates test programs running at the same time, and the counter separates
// fixtures within one program.
std::string make_temp_dir() {
  static std::atomic<int> n{0};
  const auto p = std::filesystem::temp_directory_path() /
                 ("midimux-test-" + std::to_string(getpid()) + "-" + std::to_string(n++));
  std::filesystem::create_directories(p);
  return p.string();
}

}  // namespace

// The storage starts as zeros, so the indexes in the header begin at 0 and only the capacity has
// to be set. size counts the header as well as the data.
Block::Block(size_t size, uint16_t capacity) : bytes(size, 0) {
  header()->capacity = capacity;
}

// The configuration and the virtual clock are chosen before the ports are opened. The address of
// this object goes to the driver as the callback context, so the fixture must stay where it is
// until both ports are closed.
VirtualDriver::VirtualDriver(const std::string& config_text) : dir(make_temp_dir()) {
  const std::string conf = dir + "/midimux.conf";
  std::ofstream(conf) << config_text;
  capture_path = dir + "/capture.txt";
  MxSetConfigPath(conf.c_str());
  MxUseVirtualClock(1);
  seq = MxOpen(nullptr, record_notice, this, MX_KIND_SEQUENCER, seq_in.header(), seq_out.header());
  direct =
      MxOpen(nullptr, record_notice, this, MX_KIND_DIRECT, direct_in.header(), direct_out.header());
  MxSetCapturePath(capture_path.c_str());
}

// The ports are closed first, while the members used by the callback and the directory with the
// capture file still exist. The clock and the configuration path are global settings, so they are
// put back for the next test.
VirtualDriver::~VirtualDriver() {
  MxClose(direct);
  MxClose(seq);
  MxUseVirtualClock(0);
  MxSetConfigPath(nullptr);
  std::filesystem::remove_all(dir);
}

// The tick is stored low byte first: 480 is 0x1E0 and becomes E0 01 00 00. The data bytes follow
// it, and a zero fills the record to eight bytes.
int VirtualDriver::send(uint8_t status, uint32_t tick, uint8_t d1, uint8_t d2, int port) {
  const uint8_t record[8] = {status,
                             static_cast<uint8_t>(tick),
                             static_cast<uint8_t>(tick >> 8),
                             static_cast<uint8_t>(tick >> 16),
                             static_cast<uint8_t>(tick >> 24),
                             d1,
                             d2,
                             0};
  return MxSend(seq, record, port);
}

int VirtualDriver::send_direct(uint8_t status, uint8_t d1, uint8_t d2, int port) {
  const uint8_t m[3] = {status, d1, d2};
  return MxSend(direct, m, port);
}

// SysEx goes straight into the output ring and not through MxSend: this header, then the data,
// then the trailer, each written by its own call.
bool VirtualDriver::write_sysex_header(int port, uint32_t tick) {
  const uint8_t h[6] = {0xF0,
                        static_cast<uint8_t>(port),
                        static_cast<uint8_t>(tick),
                        static_cast<uint8_t>(tick >> 8),
                        static_cast<uint8_t>(tick >> 16),
                        static_cast<uint8_t>(tick >> 24)};
  return Ring(seq_out.header()).put(h);
}

// Writes until the ring is full and returns the index of the first byte not written. After the
// driver has made room, pass that index as from to continue; a result of data.size() means that
// all is written.
size_t VirtualDriver::write_sysex_data(const std::vector<uint8_t>& data, size_t from) {
  Ring ring(seq_out.header());
  while (from < data.size() && ring.put_byte(data[from])) ++from;
  return from;
}

bool VirtualDriver::write_sysex_trailer(int port) {
  const uint8_t t[6] = {0xF7, static_cast<uint8_t>(port), 0, 0, 0, 0};
  return Ring(seq_out.header()).put(t);
}

// Each record takes seven bytes: the status, four bytes of time and two of value, both low byte
// first. The block needs one more byte for the closing 0xFC.
void VirtualDriver::set_conductor(
    const std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>& records) {
  MxBlockHeader* h = tempo.header();
  // Raising the guard before and after the write marks the block as changing: starting from an
  // even value, it is odd while the records are incomplete.
  std::atomic_ref<uint16_t>(h->tempo_guard).fetch_add(1);
  uint8_t* p = tempo.data();
  for (auto [status, time, value] : records) {
    *p++ = status;
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(time >> (8 * i));
    *p++ = static_cast<uint8_t>(value);
    *p++ = static_cast<uint8_t>(value >> 8);
  }
  *p = 0xFC;
  // The closing 0xFC is not counted: two records give an index of 14, which is where the 0xFC
  // stands.
  std::atomic_ref<uint16_t>(h->write_index).store(static_cast<uint16_t>(records.size() * 7));
  std::atomic_ref<uint16_t>(h->tempo_guard).fetch_add(1);
}

// Reads the file anew on each call. Fields are split at spaces, so a message such as 90-3C-64
// stays one string.
std::vector<CaptureLine> VirtualDriver::capture() {
  std::vector<CaptureLine> out;
  std::ifstream f(capture_path);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    CaptureLine c;
    in >> c.source >> c.tick >> c.port >> c.bytes >> c.scheduled_us >> c.actual_us;
    out.push_back(c);
  }
  return out;
}

std::vector<CaptureLine> VirtualDriver::capture_of(const std::string& source) {
  std::vector<CaptureLine> out;
  for (const CaptureLine& c : capture())
    if (c.source == source) out.push_back(c);
  return out;
}

std::vector<Notice> VirtualDriver::notices_of(uint32_t message) const {
  std::vector<Notice> out;
  for (const Notice& n : notices)
    if (n.message == message) out.push_back(n);
  return out;
}

MxStatistics VirtualDriver::stats() const {
  MxStatistics s{};
  MxGetStatistics(&s, sizeof s);
  return s;
}

// Takes one item per call: a run of SysEx data, or one event with its header. An empty ring gives
// an empty vector, so a test can call this until nothing comes back.
std::vector<uint8_t> VirtualDriver::read_input() {
  Ring ring(seq_in.header());
  std::vector<uint8_t> out;
  if (ring.used() == 0) return out;
  const uint8_t status = ring.peek(0);
  if (status < 0x80) {  // sysex data: everything up to the next status
    size_t n = 0;
    while (n < ring.used() && ring.peek(n) < 0x80) out.push_back(ring.peek(n++));
    ring.consume(n);
    return out;
  }
  // Five bytes are the status and its four-byte time; a note-on adds two data bytes, which makes
  // seven. The loop also stops at the end of the ring, so an incomplete event is returned as far
  // as it goes.
  size_t n = 5;
  if (status < 0xF0) n += static_cast<size_t>(channel_data_bytes(status));
  for (size_t i = 0; i < n && i < ring.used(); ++i) out.push_back(ring.peek(i));
  ring.consume(out.size());
  return out;
}

// At 120 bpm, tick 480 gives 480 * 125000 / 120 = 500000 microseconds. bpm must not be 0. The
// product is formed in 128 bits because a large tick would overflow 64.
int64_t expected_us(uint64_t tick, uint32_t bpm) {
  // tick * 125000 / bpm microseconds = tick * 125e9 / bpm fs... in ns: tick * 125e6 / bpm.
  const __int128 num = static_cast<__int128>(tick) * 125'000'000;
  // Rounds up to a whole nanosecond, and the return then cuts down to microseconds: tick 1 at 120
  // bpm is 1041666.7, so 1041667 ns and 1041 us.
  const int64_t ns = static_cast<int64_t>((num + bpm - 1) / bpm);
  return ns / 1000;
}

}  // namespace morvane::midimux::testing
