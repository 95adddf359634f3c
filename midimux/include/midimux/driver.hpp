// The driver as the core calls it: one virtual function per entry point of midimux.h, so the
// program uses the loaded library and tests use a double with the same face.
#pragma once

#include <cstdint>

#include "midimux/midimux.h"

namespace morvane {

class Driver {
 public:
  virtual ~Driver() = default;

  virtual int open(MxNotifyFn notify, void* context, int kind, MxBlockHeader* input,
                   MxBlockHeader* output) = 0;
  virtual void close(int handle) = 0;
  virtual int32_t get_param(int param) = 0;
  virtual int output_name(char* buffer26, int output_index) = 0;
  virtual int set_tempo_map(int sequencer_handle, MxBlockHeader* tempo_block) = 0;
  virtual int start() = 0;
  virtual void stop() = 0;
  virtual int send(int handle, const uint8_t* message, int output_port) = 0;
  virtual void locate_ms(int32_t milliseconds) = 0;
  virtual void locate(int32_t ticks) = 0;
  virtual void set_param(int param, int32_t value) = 0;
  virtual void ack_position(int sequencer_handle) = 0;
  virtual void fast_forward() = 0;
  virtual void end_fast_forward() = 0;
  virtual void thru_channel(int input_index, int channel) = 0;
  virtual void thru_port(int input_index, int output_port) = 0;
  virtual void reset() = 0;
};

}  // namespace morvane
