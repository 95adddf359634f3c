// A driver opened on the virtual clock with both ports and a tempo block, writing its capture
// to a temporary file; notifications are recorded and position reports acknowledged.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "midimux/midimux.h"

namespace morvane::midimux::testing {

struct CaptureLine {
  std::string source;
  uint32_t tick;
  int port;
  std::string bytes;
  int64_t scheduled_us;
  int64_t actual_us;
};

struct Notice {
  uint32_t message, wparam;
  int32_t lparam;
};

struct Block {
  explicit Block(size_t bytes, uint16_t capacity);
  MxBlockHeader* header() { return reinterpret_cast<MxBlockHeader*>(bytes.data()); }
  uint8_t* data() { return bytes.data() + MX_BLOCK_HEADER_BYTES; }
  std::vector<uint8_t> bytes;
};

class VirtualDriver {
 public:
  // config_text is the configuration file; the default has only capture and null outputs.
  explicit VirtualDriver(const std::string& config_text =
                             "outputs = capture null\n"
                             "inputs = null\n");
  ~VirtualDriver();

  bool opened() const { return seq >= MX_HANDLE_MIN && direct >= MX_HANDLE_MIN; }
  // Queues an event record (status, time, data1, data2) for output port.
  int send(uint8_t status, uint32_t tick, uint8_t d1 = 0, uint8_t d2 = 0, int port = 0);
  int send_direct(uint8_t status, uint8_t d1, uint8_t d2, int port = 0);
  // Writes a sysex message into the output ring as the program does; false when it did not
  // all fit (then bytes_written tells how far the data got).
  bool write_sysex_header(int port, uint32_t tick);
  size_t write_sysex_data(const std::vector<uint8_t>& data, size_t from = 0);
  bool write_sysex_trailer(int port);
  // Conductor records (status, time, value) into the tempo block, under the guard.
  void set_conductor(const std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>& records);
  void use_tempo_map() { MxSetTempoMap(seq, tempo.header()); }

  void advance_ms(int64_t ms) { MxAdvanceClock(ms * 1000); }
  std::vector<CaptureLine> capture();
  std::vector<CaptureLine> capture_of(const std::string& source);
  std::vector<Notice> notices_of(uint32_t message) const;
  MxStatistics stats() const;

  // Reads one message from the input ring as the program does: status, time, data bytes.
  std::vector<uint8_t> read_input();

  Block seq_in{MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY};
  Block seq_out{MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY};
  Block direct_in{MX_DIRECT_INPUT_BYTES, MX_DIRECT_INPUT_CAPACITY};
  Block direct_out{MX_DIRECT_OUTPUT_BYTES, MX_DIRECT_OUTPUT_CAPACITY};
  Block tempo{MX_TEMPO_BYTES, MX_TEMPO_CAPACITY};
  int seq = 0, direct = 0;
  bool auto_ack = true;
  std::vector<Notice> notices;
  std::string dir, capture_path;
};

// Microseconds of tick at a constant tempo, rounded as the driver schedules: up to the
// nanosecond, then down to the microsecond.
int64_t expected_us(uint64_t tick, uint32_t bpm);

}  // namespace morvane::midimux::testing
