// The song: the program-wide tables every subsystem works on, and the collaborators the
// store operations reach through it (the host, the driver when ready, the engine).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midimux/driver.hpp"
#include "midimux/midimux.h"
#include "song/conductor_records.h"
#include "song/event.h"
#include "song/host.h"
#include "song/regions.h"
#include "song/seqinfo.h"
#include "song/sysex.h"
#include "song/trkinfo.h"

namespace morvane::song {

// One track's event array: an exactly sized block owned by the track, replaced whole.
// begaddr()[num_events - 1] is always DATA_END. After delete_event the block may hold more
// records than num_events.
//
// The pointer rule: an Event* into the array, or an index into it, stays valid until the
// track's generation changes or the next view notice, whichever comes first. Every store
// operation that replaces the array or moves its records (replace_track_array, delete_event,
// sort_track) bumps the generation; one that only rewrites fields of records in place leaves
// it. A holder of positions keeps the generation it saw and drops them when it differs.
struct PatInfo {
  std::unique_ptr<Event[]> block;
  uint32_t num_events = 0;
  uint32_t generation = 0;

  Event* begaddr() { return block.get(); }
  const Event* begaddr() const { return block.get(); }
  Event* end_record() { return block.get() + num_events - 1; }
  const Event* end_record() const { return block.get() + num_events - 1; }
};

// What the store tells the engine and asks of it. The engine registers itself with the song;
// without one (tests, tools) these are no-ops.
class EngineLink {
 public:
  virtual ~EngineLink() = default;
  virtual void MarkPositionDirty() = 0;
  virtual bool recording() const = 0;
  virtual uint32_t song_position() const = 0;
  // The driver plays or records (its parameter 7).
  virtual bool running() const = 0;
};

// The shared tempo block: the header the driver reads and the conductor records after it.
struct alignas(8) TempoBlock {
  uint8_t bytes[MX_TEMPO_BYTES];

  MxBlockHeader* header() { return reinterpret_cast<MxBlockHeader*>(bytes); }
  ConductorRecord* records() {
    return reinterpret_cast<ConductorRecord*>(bytes + MX_BLOCK_HEADER_BYTES);
  }
  const ConductorRecord* records() const {
    return reinterpret_cast<const ConductorRecord*>(bytes + MX_BLOCK_HEADER_BYTES);
  }
};

struct Song {
  Song();
  Song(const Song&) = delete;
  Song& operator=(const Song&) = delete;

  std::array<PatInfo, NUM_TRACKS> patinfo;
  std::array<TrkInfo, NUM_TRACKS> trkinfo{};
  SeqInfo seqinfo{};
  SeqInfo seqdefaults{};
  SysexStore sysex;

  // The conductor lives in the tempo block, so the driver reads it where the song edits it.
  std::unique_ptr<TempoBlock> tempo_block;
  uint32_t conductor_count = 0;
  ConductorRecord* conductor() { return tempo_block->records(); }
  const ConductorRecord* conductor() const { return tempo_block->records(); }

  std::vector<MeterEntry> metermap;  // at most METERMAP_LIMIT, sorted by bar
  std::vector<ConductorRecord> tempo_take;
  bool tempo_take_allocated = false;

  Regions regions;
  Bookmarks bookmarks;

  int cur_track = 0;   // 0-63, always selected
  int solo_track = 0;  // 1-based, 0 = none
  bool song_modified = false;
  std::string instrument_db_name = "instrmnt.db";
  // The synchronisation bytes last given to the driver as parameters 22-25; song files keep
  // them.
  std::array<uint8_t, 4> sync_settings{};

  // Collaborators: never owned. driver is set only while the driver is ready.
  Host* host = nullptr;
  Driver* driver = nullptr;
  EngineLink* engine = nullptr;

  uint16_t resolution() const { return seqinfo.resolution; }
  bool driver_ready() const { return driver != nullptr; }
  bool recording() const { return engine && engine->recording(); }
  // The transport runs: loading and editing are refused then.
  bool transport_running() const { return engine && engine->running(); }
};

// Settings of a new song before the driver has filled the defaults: 120 BPM in 4/4 at 480.
SeqInfo initial_seqdefaults();

// Builds the empty song: every track reset, conductor and meter map from seqdefaults,
// bookmarks emptied, regions cleared, song_modified clear.
void new_song(Song& song);

// The one door of song/ and files/ to the driver: sets a driver parameter (by the driver
// header's names, MX_PARAM_...) when the driver is ready; nothing without one.
void set_driver_param(Song& song, int param, int32_t value);

// The selection.
int single_selected_track(const Song& song);
// Makes track the only selected one and the current track.
void select_only(Song& song, int track);

}  // namespace morvane::song
