// A driver double for the core's tests: answers parameters from a table, records every call
// in order, and takes sends until told its queue is full.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "midimux/driver.hpp"

namespace morvane::testing {

class FakeDriver : public Driver {
 public:
  struct Call {
    std::string name;
    std::vector<int64_t> args;
    bool operator==(const Call&) const = default;
  };

  int open(MxNotifyFn notify, void* context, int kind, MxBlockHeader* input,
           MxBlockHeader* output) override;
  void close(int handle) override { record("close", {handle}); }
  int32_t get_param(int param) override;
  int output_name(char* buffer26, int output_index) override;
  int set_tempo_map(int sequencer_handle, MxBlockHeader* tempo_block) override;
  int start() override;
  void stop() override;
  int send(int handle, const uint8_t* message, int output_port) override;
  void locate_ms(int32_t milliseconds) override { record("locate_ms", {milliseconds}); }
  void locate(int32_t ticks) override { record("locate", {ticks}); }
  void set_param(int param, int32_t value) override;
  void ack_position(int sequencer_handle) override { record("ack_position", {sequencer_handle}); }
  void fast_forward() override { record("fast_forward", {}); }
  void end_fast_forward() override { record("end_fast_forward", {}); }
  void thru_channel(int input_index, int channel) override {
    record("thru_channel", {input_index, channel});
  }
  void thru_port(int input_index, int output_port) override {
    record("thru_port", {input_index, output_port});
  }
  void reset() override { record("reset", {}); }

  // Calls named name, in order.
  std::vector<Call> calls_named(const std::string& name) const;

  std::map<int, int32_t> params;
  std::vector<Call> calls;
  std::vector<std::vector<uint8_t>> sent;  // every message taken by send, with its port last
  int open_result = 40;                    // handles are open_result, open_result + 1, ...
  int start_result = 1;
  int sends_left = 1 << 30;  // send returns 0 once this reaches 0
  MxNotifyFn notify = nullptr;
  void* notify_context = nullptr;
  MxBlockHeader* tempo_block = nullptr;
  std::map<int, int> handle_kinds;  // handle -> MX_KIND_...
  // The nth call of open (1-based) fails with handle 0; 0 = none fails.
  int fail_open_call = 0;
  int open_calls = 0;
  // When set, start and stop keep parameter 7 (running) as a driver would.
  bool models_running = false;
  // The blocks the last open of each kind (MX_KIND_...) gave, as a driver reads and writes
  // them: MIDI input goes into input, the program's queue comes out of output. Sequencer
  // sends go into its output ring as 8-byte queue records (status, port, time, data1, data2);
  // a send that does not fit returns 0.
  struct Blocks {
    MxBlockHeader* input = nullptr;
    MxBlockHeader* output = nullptr;
  };
  std::map<int, Blocks> blocks;
  MxBlockHeader* input_ring(int kind) const { return blocks.at(kind).input; }
  MxBlockHeader* output_ring(int kind) const { return blocks.at(kind).output; }

 private:
  void record(const std::string& name, std::vector<int64_t> args) {
    calls.push_back({name, std::move(args)});
  }
};

}  // namespace morvane::testing
