// The conductor and the meter map: inserting and deleting conductor records, the initial
// tempo and meter, tempo interpolation, the tempo and meter settings and the tempo take.
#include "song/CONDUCT.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "song/EDIT.h"
#include "song/messages.h"

namespace morvane::song {

namespace {

constexpr int64_t RAMP_STEPS_MAX = int64_t{1} << 24;

// Records the conductor holds; a count beyond the block (a damaged file) is never read past.
uint32_t live_count(const Song& song) {
  return std::min(song.conductor_count, CONDUCTOR_LIMIT);
}

void move_records(ConductorRecord* to, const ConductorRecord* from, uint32_t n) {
  std::memmove(static_cast<void*>(to), from, size_t{n} * sizeof(ConductorRecord));
}

// conductor_insert without its scope. where receives the new record's index; it is left
// alone when a record of that kind and time already exists.
int insert_record(Song& song, uint32_t t, uint8_t kind, uint16_t value, uint32_t* where) {
  if (song.conductor_count >= CONDUCTOR_LIMIT) return 0;
  ConductorRecord* c = song.conductor();
  const uint32_t count = live_count(song);
  uint32_t i = 0;
  for (; i < count && c[i].status != CONDUCTOR_END && c[i].time <= t; ++i)
    if (c[i].time == t && c[i].status == kind) return 1;
  if (i == count) {
    // The scan ran off the records without meeting the end marker. Report it, then end the
    // conductor again behind the new record so every later scan stops there.
    if (song.host) ReportAssertion(*song.host, "x != 0", "CONDUCT", 102);
    if (count + 2 > CONDUCTOR_LIMIT) return 0;
    c[count] = {kind, t, value};
    c[count + 1] = {CONDUCTOR_END, t, 0};
    song.conductor_count = count + 2;
    if (where) *where = count;
    return 1;
  }
  move_records(c + i + 1, c + i, count - i);
  c[i] = {kind, t, value};
  song.conductor_count = count + 1;
  if (c[i + 1].status == CONDUCTOR_END) c[i + 1].time = t;
  if (where) *where = i;
  return 1;
}

// Sets the value of the record of that kind at t, inserting it when there is none.
int write_record(Song& song, uint32_t t, uint8_t kind, uint16_t value) {
  ConductorRecord* c = song.conductor();
  const uint32_t end = conductor_end_index(song);
  for (uint32_t i = 0; i < end && c[i].time <= t; ++i) {
    if (c[i].time == t && c[i].status == kind) {
      c[i].value = value;
      return 1;
    }
  }
  return insert_record(song, t, kind, value, nullptr);
}

int32_t next_of(const Song& song, uint32_t index, bool steps_too) {
  const ConductorRecord* c = song.conductor();
  const uint32_t end = conductor_end_index(song);
  for (uint32_t i = index + 1; i < end && index < end; ++i)
    if (c[i].status == TEMPO_POINT || (steps_too && c[i].status == TEMPO_STEP))
      return static_cast<int32_t>(i);
  return -1;
}

int32_t first_tempo_point(const Song& song) {
  const ConductorRecord* c = song.conductor();
  const uint32_t end = conductor_end_index(song);
  for (uint32_t i = 0; i < end; ++i)
    if (c[i].status == TEMPO_POINT) return static_cast<int32_t>(i);
  return -1;
}

uint16_t whole_tempo(double v) {
  return static_cast<uint16_t>(std::clamp(std::trunc(v), 0.0, 65535.0));
}

// Writes the tempo steps of the ramp from point a to point b; b follows the records
// inserted before it. Returns 0 when the conductor refused a step.
int interpolate_ramp(Song& song, uint32_t a, uint32_t& b) {
  const ConductorRecord from = song.conductor()[a];
  const ConductorRecord to = song.conductor()[b];
  const uint32_t dt = to.time - from.time;
  const int16_t dv = static_cast<int16_t>(to.value - from.value);
  // With no change of tempo no step is ever written, whatever the step length.
  if (dv == 0 || to.time <= from.time) return 1;
  const int64_t min_step = song.resolution() / 8;
  const int64_t q = int64_t{dt} / dv / 2;
  // A resolution below 8 would give steps of 0 ticks; they are 1 tick long instead. A ramp
  // is walked in at most RAMP_STEPS_MAX steps, so a tempo point near the end of time (only
  // a damaged file holds one) cannot stall the program; no ramp of a real song is that long.
  const int64_t shortest =
      std::max<int64_t>(1, (int64_t{dt} + RAMP_STEPS_MAX - 1) / RAMP_STEPS_MAX);
  const int64_t step = std::max<int64_t>(q >= min_step ? q : min_step, shortest);
  const double n = static_cast<double>(dt) / static_cast<double>(step);
  const double inc = n == 0 ? 0 : dv / n;
  double last = from.value;
  double cur = from.value;
  for (uint64_t t = from.time; t < to.time; t += step) {
    if (t != 0 && std::trunc(last) != std::trunc(cur)) {
      last = cur;
      uint32_t where = 0;
      if (!insert_record(song, static_cast<uint32_t>(t), TEMPO_STEP, whole_tempo(cur), &where))
        return 0;
      if (where <= b) ++b;
    }
    cur += inc;
  }
  return 1;
}

}  // namespace

ConductorEdit::ConductorEdit(Song& song) : song_(song) {
  std::atomic_ref<uint16_t> guard(song_.tempo_block->header()->tempo_guard);
  outermost_ = (guard.load(std::memory_order_acquire) & 1) == 0;
  if (outermost_) guard.fetch_add(1, std::memory_order_acq_rel);
}

ConductorEdit::~ConductorEdit() {
  if (!outermost_) return;
  MxBlockHeader* h = song_.tempo_block->header();
  const uint32_t count = std::max<uint32_t>(live_count(song_), 1);
  std::atomic_ref<uint16_t>(h->write_index)
      .store(static_cast<uint16_t>((count - 1) * sizeof(ConductorRecord)),
             std::memory_order_release);
  std::atomic_ref<uint16_t>(h->tempo_guard).fetch_add(1, std::memory_order_release);
}

uint32_t conductor_end_index(const Song& song) {
  const uint32_t count = live_count(song);
  const ConductorRecord* c = song.conductor();
  uint32_t i = 0;
  while (i < count && c[i].status != CONDUCTOR_END) ++i;
  return i;
}

uint16_t conductor_beat_ticks(uint16_t beat_unit) {
  return static_cast<uint16_t>(WHOLE_NOTE_TICKS / (beat_unit ? beat_unit : 1));
}

int conductor_insert(Song& song, uint32_t time, uint8_t kind, uint16_t value) {
  ConductorEdit edit(song);
  return insert_record(song, time, kind, value, nullptr);
}

// The end marker, and an index past it, are left alone.
void conductor_delete(Song& song, uint32_t index) {
  if (index >= conductor_end_index(song)) return;
  ConductorEdit edit(song);
  const uint32_t count = live_count(song);
  ConductorRecord* c = song.conductor();
  move_records(c + index, c + index + 1, count - index - 1);
  song.conductor_count = count - 1;
}

void conductor_delete_matching(Song& song, uint32_t time, uint8_t kind, uint16_t value) {
  const ConductorRecord* c = song.conductor();
  const uint32_t end = conductor_end_index(song);
  for (uint32_t i = 0; i < end; ++i) {
    if (c[i].time == time && c[i].status == kind && c[i].value == value) {
      conductor_delete(song, i);
      return;
    }
  }
}

// One pass that closes up behind the deleted records, so clearing thousands of tempo steps
// moves the tail once.
void conductor_delete_range(Song& song, uint8_t kind, uint32_t from, uint32_t to) {
  if (kind == CONDUCTOR_END) return;
  ConductorEdit edit(song);
  ConductorRecord* c = song.conductor();
  const uint32_t count = live_count(song);
  const uint32_t end = conductor_end_index(song);
  uint32_t i = 0;
  while (i < end && c[i].time < from) ++i;
  uint32_t kept = i;
  for (; i < end && c[i].time <= to; ++i)
    if (c[i].status != kind) c[kept++] = c[i];
  if (kept == i) return;
  move_records(c + kept, c + i, count - i);
  song.conductor_count = count - (i - kept);
}

uint16_t first_tempo(const Song& song) {
  const int32_t p = first_tempo_point(song);
  return p < 0 ? 0 : song.conductor()[p].value;
}

void set_initial_tempo(Song& song, uint16_t tempo) {
  if (song.recording()) return;
  ConductorEdit edit(song);
  conductor_delete_range(song, TEMPO_POINT, 0, 0);
  (void)insert_record(song, 0, TEMPO_POINT, tempo, nullptr);
  interpolate_tempo(song);
}

void set_initial_meter(Song& song, uint16_t beats, uint16_t beat_unit) {
  if (song.recording()) return;
  ConductorEdit edit(song);
  ConductorRecord* c = song.conductor();
  const uint32_t end = conductor_end_index(song);
  for (uint32_t i = 0; i < end; ++i) {
    if (c[i].time != 0) continue;
    if (c[i].status == METER_BEATS)
      c[i].value = static_cast<uint16_t>((c[i].value & 0xFF00) | (beats & 0xFF));
    else if (c[i].status == BEAT_TICKS)
      c[i].value = conductor_beat_ticks(beat_unit);
  }
}

int32_t next_tempo_point(const Song& song, uint32_t index) {
  return next_of(song, index, false);
}

int32_t next_tempo_record(const Song& song, uint32_t index) {
  return next_of(song, index, true);
}

void interpolate_tempo(Song& song) {
  ConductorEdit edit(song);
  conductor_delete_range(song, TEMPO_STEP, 0, 0xFFFFFFFF);
  int32_t a = first_tempo_point(song);
  while (a >= 0) {
    const int32_t next = next_tempo_point(song, static_cast<uint32_t>(a));
    if (next < 0) return;
    uint32_t b = static_cast<uint32_t>(next);
    if (!interpolate_ramp(song, static_cast<uint32_t>(a), b)) return;
    a = static_cast<int32_t>(b);
  }
}

// Refused while recording: the new tempo point at time 0 would not be written, and the song
// would be left without one.
void kill_tempo_map(Song& song) {
  if (song.recording()) return;
  // A conductor without a tempo point keeps the tempo in seqinfo.
  const uint16_t tempo = first_tempo(song) ? first_tempo(song) : song.seqinfo.tempo;
  {
    ConductorEdit edit(song);
    conductor_delete_range(song, TEMPO_STEP, 0, 0xFFFFFFFF);
    conductor_delete_range(song, TEMPO_POINT, 0, 0xFFFFFFFF);
    set_initial_tempo(song, tempo);
  }
  mark_modified(song);
  post_notice(song.host, ViewNotice::refresh());
}

// The first meter comes from meter map entry 0, or from seqdefaults when the map is empty.
void reset_conductor(Song& song) {
  ConductorEdit edit(song);
  const MeterEntry m = song.metermap.empty()
                           ? MeterEntry{1, song.seqdefaults.beats, song.seqdefaults.beat_unit}
                           : song.metermap[0];
  ConductorRecord* c = song.conductor();
  c[0] = {TEMPO_POINT, 0, song.seqdefaults.tempo};
  c[1] = {METER_BEATS, 0, m.beats};
  c[2] = {BEAT_TICKS, 0, conductor_beat_ticks(m.beat_unit)};
  c[3] = {CONDUCTOR_END, 0, 0};
  song.conductor_count = 4;
}

void set_tempo(Song& song, uint16_t tempo) {
  if (tempo < song.seqinfo.tempo_min || tempo > song.seqinfo.tempo_max) return;
  song.seqinfo.tempo = tempo;
  set_driver_param(song, MX_PARAM_TEMPO, tempo);
  // Without a take buffer (Record Tempo switched on during the recording, or the driver not
  // timing playback with this conductor) there is nothing to append to.
  if (song.recording() && song.seqinfo.record_tempo && song.tempo_take_allocated &&
      song.tempo_take.size() < TEMPO_TAKE_LIMIT)
    song.tempo_take.push_back({TEMPO_POINT, song.engine->song_position(), tempo});
}

void set_meter(Song& song, uint16_t beats, uint16_t beat_unit) {
  song.seqinfo.beats = beats;
  song.seqinfo.beat_unit = beat_unit;
  set_driver_param(song, MX_PARAM_BEATS, beats);
  set_driver_param(song, MX_PARAM_BEAT_TICKS, conductor_beat_ticks(beat_unit));
}

void set_song_meter(Song& song, uint16_t beats, uint16_t beat_unit) {
  const MeterEntry first{1, beats, beat_unit};
  if (song.metermap.empty())
    song.metermap.push_back(first);
  else
    song.metermap[0] = first;
  set_initial_meter(song, beats, beat_unit);
}

// Entry 0 is bar 1 and stays first, so bar 0 is refused. The meter is also written into the
// conductor at the first tick of the bar; records already there take the new values, so a
// bar deleted and defined again never keeps its old meter. A full conductor refuses those
// records silently (the dialog reports its own insertions) and the entry still stands.
int metermap_insert(Song& song, uint16_t bar, uint16_t beats, uint16_t beat_unit) {
  if (song.metermap.size() >= METERMAP_LIMIT || bar == 0) return 0;
  const auto at = std::find_if(song.metermap.begin(), song.metermap.end(),
                               [bar](const MeterEntry& m) { return m.bar >= bar; });
  if (at != song.metermap.end() && at->bar == bar) {
    if (song.host) ShowMessage(*song.host, MSG_BAR_DEFINED);
    return 0;
  }
  song.metermap.insert(at, MeterEntry{bar, beats, beat_unit});
  const uint32_t t = bbt_to_ticks(song, Bbt{bar, 1, 0});
  ConductorEdit edit(song);
  (void)write_record(song, t, METER_BEATS, beats);
  (void)write_record(song, t, BEAT_TICKS, conductor_beat_ticks(beat_unit));
  return 1;
}

// Entry 0 (the song's first meter) and indexes past the end are left alone.
void metermap_delete(Song& song, uint32_t index) {
  if (index == 0 || index >= song.metermap.size()) return;
  song.metermap.erase(song.metermap.begin() + index);
}

void tempo_up(Song& song) {
  const SeqInfo& s = song.seqinfo;
  set_tempo(song, s.tempo >= s.tempo_max ? s.tempo_min : static_cast<uint16_t>(s.tempo + 1));
  set_initial_tempo(song, song.seqinfo.tempo);
}

void tempo_down(Song& song) {
  const SeqInfo& s = song.seqinfo;
  set_tempo(song, s.tempo <= s.tempo_min ? s.tempo_max : static_cast<uint16_t>(s.tempo - 1));
  set_initial_tempo(song, song.seqinfo.tempo);
}

namespace {

void step_meter(Song& song, uint16_t beats, uint16_t beat_unit) {
  set_meter(song, beats, beat_unit);
  set_song_meter(song, beats, beat_unit);
  mark_modified(song);
}

}  // namespace

void beats_up(Song& song) {
  const uint16_t b = song.seqinfo.beats;
  step_meter(song, b >= BEATS_MAX ? 1 : static_cast<uint16_t>(b + 1), song.seqinfo.beat_unit);
}

void beats_down(Song& song) {
  const uint16_t b = song.seqinfo.beats;
  step_meter(song, b < 2 ? BEATS_MAX : static_cast<uint16_t>(b - 1), song.seqinfo.beat_unit);
}

// A beat_unit of 0 (never a note value) steps up to 1 and down to 32 instead of staying 0.
void beat_unit_up(Song& song) {
  const uint16_t u = song.seqinfo.beat_unit;
  step_meter(song, song.seqinfo.beats,
             u == 0 || u * 2 > BEAT_UNIT_MAX ? 1 : static_cast<uint16_t>(u * 2));
}

void beat_unit_down(Song& song) {
  const uint16_t u = song.seqinfo.beat_unit;
  step_meter(song, song.seqinfo.beats, u <= 1 ? BEAT_UNIT_MAX : static_cast<uint16_t>(u / 2));
}

int begin_tempo_take(Song& song, bool tempo_owned) {
  if (!song.seqinfo.record_tempo || !tempo_owned) return 1;
  try {
    song.tempo_take.clear();
    song.tempo_take.reserve(TEMPO_TAKE_LIMIT);
  } catch (const std::bad_alloc&) {
    song.tempo_take_allocated = false;
    if (song.host) ShowOutOfMemory(*song.host);
    return 0;
  }
  song.tempo_take_allocated = true;
  return 1;
}

// An accepted take's tempo points go into the conductor in the order they were played; the
// first one the full conductor refuses shows message 27 and ends the transfer.
void finish_tempo_take(Song& song, bool tempo_owned, bool accepted) {
  if (!song.seqinfo.record_tempo || !tempo_owned) return;
  if (!song.tempo_take_allocated) {
    if (song.host) ShowOutOfMemory(*song.host);
    return;
  }
  if (accepted) {
    ConductorEdit edit(song);
    for (const ConductorRecord& r : song.tempo_take) {
      if (!insert_record(song, r.time, r.status, r.value, nullptr)) {
        if (song.host) ShowMessage(*song.host, MSG_CONDUCTOR_FULL);
        break;
      }
    }
  }
  std::vector<ConductorRecord>().swap(song.tempo_take);
  song.tempo_take_allocated = false;
}

uint32_t tempo_take_count(const Song& song, bool tempo_owned) {
  return tempo_owned ? static_cast<uint32_t>(song.tempo_take.size()) : 0;
}

}  // namespace morvane::song
