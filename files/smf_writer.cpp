// Standard MIDI File export. Each track chunk is built in memory first, which gives its
// length for the chunk header, then written whole. No data byte above 127 ever goes out.
#include "files/smf_writer.h"

#include <algorithm>
#include <cstring>

#include "files/file_io.h"
#include "midimux/midi_bytes.h"
#include "song/messages.h"

namespace morvane::files {

using namespace song;

namespace {

constexpr uint32_t MAX_MICROS = 0xFFFFFF;  // what three bytes can hold

// An output buffer that grows by doubling; writers claim room for what they write and
// release the pointer they stopped at, so the per-event path has one bounds check.
class Bytes {
 public:
  // expected: the bytes the caller thinks it will write, room made at once.
  Bytes(std::vector<uint8_t>& out, size_t expected) : out_(out), used_(out.size()) {
    out_.resize(used_ + expected);
  }
  ~Bytes() { out_.resize(used_); }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;

  uint8_t* claim(size_t n) {
    if (used_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + n + 4096));
    return out_.data() + used_;
  }
  void release(uint8_t* end) { used_ = static_cast<size_t>(end - out_.data()); }

  static uint8_t* put_vlq(uint8_t* w, uint32_t v) {
    if (v < 0x80) {
      *w = static_cast<uint8_t>(v);
      return w + 1;
    }
    if (v < 0x4000) {
      w[0] = static_cast<uint8_t>(0x80 | (v >> 7));
      w[1] = static_cast<uint8_t>(v & 0x7F);
      return w + 2;
    }
    uint8_t buffer[5];
    int n = 0;
    buffer[n++] = v & 0x7F;
    while (v >>= 7) buffer[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n) *w++ = buffer[--n];
    return w;
  }
  void byte(uint8_t b) {
    uint8_t* w = claim(1);
    *w = b;
    release(w + 1);
  }
  void bytes(std::initializer_list<uint8_t> list) { raw(list.begin(), list.size()); }
  void raw(const void* p, size_t n) {
    uint8_t* w = claim(n);
    if (n) std::memcpy(w, p, n);
    release(w + n);
  }
  void vlq(uint32_t v) { release(put_vlq(claim(5), v)); }

  // A delta time takes at most four bytes in a Standard MIDI File. A longer one (times near
  // the 32-bit limit) is carried by empty text events at the longest delta, which readers
  // step over, so the time stays exact; returns the delta left for the event itself.
  static constexpr uint32_t MAX_DELTA = 0x0FFFFFFF;
  uint32_t carry_long_delta(uint32_t v) {
    for (; v > MAX_DELTA; v -= MAX_DELTA) {
      vlq(MAX_DELTA);
      bytes({0xFF, 0x01, 0x00});
    }
    return v;
  }
  void delta(uint32_t v) { vlq(carry_long_delta(v)); }
  void be32(uint32_t v) {
    bytes({static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
  }
  void be16(uint16_t v) { bytes({static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
  size_t size() const { return used_; }
  uint8_t* at(size_t i) { return out_.data() + i; }

 private:
  std::vector<uint8_t>& out_;
  size_t used_;
};

uint8_t data7(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 127));
}

// Starts a chunk; end_chunk fills in its length.
size_t begin_chunk(Bytes& b) {
  b.raw("MTrk", 4);
  b.be32(0);
  return b.size();
}
void end_chunk(Bytes& b, size_t body) {
  const uint32_t n = static_cast<uint32_t>(b.size() - body);
  const uint8_t len[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                          static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  std::memcpy(b.at(body - 4), len, 4);
}

uint8_t beat_power(uint16_t unit) {
  switch (unit) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    case 16:
      return 4;
    case 32:
      return 5;
    default:
      return 0;
  }
}

void set_tempo_meta(Bytes& b, uint32_t delta, uint16_t bpm) {
  const uint32_t micros = std::min<uint32_t>(60000000u / bpm, MAX_MICROS);
  b.delta(delta);
  b.bytes({0xFF, 0x51, 0x03, static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
           static_cast<uint8_t>(micros)});
}

void time_signature(Bytes& b, uint32_t delta, uint16_t beats, uint16_t unit) {
  b.delta(delta);
  b.bytes({0xFF, 0x58, 0x04, static_cast<uint8_t>(beats), beat_power(unit),
           static_cast<uint8_t>(unit ? 96 / unit : 24), 8});
}

// The first usable beat-ticks record after c[i] at c[i]'s time, or n when there is none.
uint32_t beat_ticks_beside(const ConductorRecord* c, uint32_t n, uint32_t i) {
  for (uint32_t j = i + 1; j < n && c[j].time == c[i].time; ++j)
    if (c[j].status == BEAT_TICKS && c[j].value > 0) return j;
  return n;
}

// The conductor track. A meter change is written as one whole time signature from the
// meter-beats record and the beat-ticks record that the conductor keeps at the same time;
// either alone takes the other half from the meter in force.
void conductor_track(const Song& song, Bytes& b, const MidiExportOptions& options) {
  const size_t body = begin_chunk(b);
  const ConductorRecord* c = song.conductor();
  const uint32_t n = song.conductor_count;
  uint32_t previous = 0;
  uint16_t beats = song.metermap.empty() ? 4 : song.metermap[0].beats;
  uint16_t unit = song.metermap.empty() ? 4 : song.metermap[0].beat_unit;
  std::vector<bool> consumed(n, false);
  auto delta_to = [&](uint32_t t) {
    const uint32_t d = t >= previous ? t - previous : 0;
    previous = std::max(previous, t);
    return d;
  };
  bool ended = false;
  for (uint32_t i = 0; i < n && !ended; ++i) {
    const ConductorRecord& r = c[i];
    switch (r.status) {
      case TEMPO_POINT:
      case TEMPO_STEP:
        if (options.tempo && r.value > 0) set_tempo_meta(b, delta_to(r.time), r.value);
        break;
      case METER_BEATS:
        if (options.meter && r.value > 0) {
          beats = r.value;
          const uint32_t j = beat_ticks_beside(c, n, i);
          if (j < n) {
            unit = static_cast<uint16_t>(WHOLE_NOTE_TICKS / c[j].value);
            consumed[j] = true;
          }
          time_signature(b, delta_to(r.time), beats, unit);
        }
        break;
      case BEAT_TICKS:
        if (options.meter && !consumed[i] && r.value > 0) {
          unit = static_cast<uint16_t>(WHOLE_NOTE_TICKS / r.value);
          time_signature(b, delta_to(r.time), beats, unit);
        }
        break;
      case CONDUCTOR_END:
        b.delta(delta_to(r.time));
        ended = true;
        break;
      default:
        break;
    }
  }
  if (!ended) b.vlq(0);
  b.bytes({0xFF, 0x2F, 0x00});
  end_chunk(b, body);
}

void text_meta(Bytes& b, uint8_t type, const char (&field)[TRACK_NAME_BYTES]) {
  const std::string_view text = text_field(field);
  b.bytes({0x00, 0xFF, type});
  b.vlq(static_cast<uint32_t>(text.size()));
  b.raw(text.data(), text.size());
}

// The tracks whose events an exported track plays: its own, or in Link mode the linked
// tracks in turn.
std::vector<int> event_sources(const Song& song, int track) {
  const TrkInfo& t = song.trkinfo[track];
  if (t.mode != MODE_LINK) return {track};
  std::vector<int> sources;
  for (const Le16& link : t.links) {
    const int l = link;
    if (l < 1 || l > NUM_TRACKS) break;
    sources.push_back(l - 1);
  }
  return sources;
}

// The set-up messages that the exported track's own events already send at time 0, so that
// the set-up does not repeat them: an imported file holds the set-up of its export among its
// events, and each round trip would otherwise add one more.
struct HeldAtStart {
  bool controller[128] = {};
  bool program = false;
};

HeldAtStart held_at_start(const Song& song, const std::vector<int>& sources) {
  HeldAtStart held;
  if (sources.empty()) return held;
  const PatInfo& p = song.patinfo[sources.front()];
  for (const Event* e = p.begaddr(); !e->is_end() && e->time == 0; ++e) {
    const uint8_t kind = (e->status | 0x80) & 0xF0;
    if (kind == 0xB0) held.controller[e->data1 & 0x7F] = true;
    if (kind == 0xC0) held.program = true;
  }
  return held;
}

void setup_messages(Bytes& b, const TrkInfo& t, uint8_t c, const HeldAtStart& held) {
  const auto control = [&](uint8_t number, int value) {
    if (!held.controller[number])
      b.bytes({0x00, static_cast<uint8_t>(0xB0 | c), number, data7(value)});
  };
  b.bytes({0x00, 0xFF, 0x20, 0x01, c});
  if (t.volume != 0) control(7, t.volume - 1);
  control(10, t.pan);
  if (t.bank != 0) {
    const int bank = std::max(t.bank - 1, 0);
    control(0, bank / 128);
    control(32, bank % 128);
  }
  if (t.patch != 0 && !held.program)
    b.bytes({0x00, static_cast<uint8_t>(0xC0 | c), data7(t.patch - 1)});
}

// A sysex event with the data of its chain, closed by 0xF7.
void sysex_event(const Song& song, Bytes& b, uint32_t delta, uint16_t ref) {
  b.delta(delta);
  b.byte(0xF0);
  b.vlq(song.sysex.length(ref) + 1);
  for (uint16_t k = ref; song.sysex.valid(k); k = song.sysex.block(k).next)
    b.raw(song.sysex.block(k).data, song.sysex.block(k).count);
  b.byte(0xF7);
}

void event_track(const Song& song, Bytes& b, int track) {
  const TrkInfo& t = song.trkinfo[track];
  const size_t body = begin_chunk(b);
  text_meta(b, 0x03, t.name);
  text_meta(b, 0x04, t.instrument);
  const bool rechannel = t.chan >= 1 && t.chan <= 16;
  const uint8_t c = rechannel ? static_cast<uint8_t>(t.chan - 1) : 0;
  const std::vector<int> sources = event_sources(song, track);
  if (rechannel) setup_messages(b, t, c, held_at_start(song, sources));

  uint64_t offset = 0;
  uint32_t previous = 0;
  uint32_t end_time = 0;
  uint8_t running = 0;  // the stored status last written, 0 after a sysex event
  for (int source : sources) {
    const PatInfo& p = song.patinfo[source];
    const Event* e = p.begaddr();
    const Event* last = e + p.num_events - 1;
    // Room for every remaining event at its largest: a delta of up to 5 bytes, a status and
    // two data bytes. Sysex events write through the buffer and claim again.
    uint8_t* w = b.claim(size_t{p.num_events} * 8);
    for (; e < last && !e->is_end(); ++e) {
      const uint8_t status = e->status | 0x80;  // a leftover mark never reaches the file
      if (status >= 0xF0 && status != SYSEX) continue;
      const uint32_t time = static_cast<uint32_t>(std::min<uint64_t>(offset + e->time, UINT32_MAX));
      uint32_t delta = time >= previous ? time - previous : 0;
      previous = std::max(previous, time);
      if (status == SYSEX) {
        b.release(w);
        sysex_event(song, b, delta, e->sysex_ref());
        running = 0;
        w = b.claim(static_cast<size_t>(last - e) * 8);
        continue;
      }
      if (delta > Bytes::MAX_DELTA) {
        b.release(w);
        delta = b.carry_long_delta(delta);
        running = 0;  // a meta event between them ends running status
        w = b.claim(static_cast<size_t>(last - e) * 8);
      }
      w = Bytes::put_vlq(w, delta);
      if (status != running) *w++ = rechannel ? static_cast<uint8_t>((status & 0xF0) | c) : status;
      running = status;
      *w++ = e->data1 & 0x7F;
      if (midimux::channel_data_bytes(status) == 2) *w++ = e->data2 & 0x7F;
    }
    b.release(w);
    end_time = static_cast<uint32_t>(std::min<uint64_t>(offset + e->time, UINT32_MAX));
    offset += e->time;
  }
  b.delta(end_time >= previous ? end_time - previous : 0);
  b.bytes({0xFF, 0x2F, 0x00});
  end_chunk(b, body);
}

bool holds_something(const Song& song, int track) {
  const TrkInfo& t = song.trkinfo[track];
  return song.patinfo[track].num_events > 1 || t.chan != 0 || t.name[0] || t.instrument[0];
}

}  // namespace

std::vector<int> exported_tracks(const Song& song, bool selected_only) {
  std::vector<int> out;
  if (selected_only) {
    for (int t = 0; t < NUM_TRACKS; ++t)
      if (song.trkinfo[t].selected) out.push_back(t);
    return out;
  }
  int last = -1;
  for (int t = 0; t < NUM_TRACKS; ++t)
    if (holds_something(song, t)) last = t;
  for (int t = 0; t <= last; ++t) out.push_back(t);
  return out;
}

std::vector<uint8_t> midi_file_bytes(const Song& song, const MidiExportOptions& options) {
  const std::vector<int> tracks = exported_tracks(song, options.selected_only);
  // Most events take 3 or 4 bytes; the largest track may claim 8 a record while it is written.
  size_t estimate = 64;
  size_t largest = 0;
  for (int t : tracks) {
    estimate += 64 + size_t{song.patinfo[t].num_events} * 4;
    largest = std::max<size_t>(largest, song.patinfo[t].num_events);
  }
  estimate += largest * 4;
  std::vector<uint8_t> out;
  Bytes b(out, estimate);
  b.raw("MThd", 4);
  b.be32(6);
  b.be16(1);
  b.be16(static_cast<uint16_t>(tracks.size() + 1));
  b.be16(song.resolution());
  conductor_track(song, b, options);
  for (int t : tracks) event_track(song, b, t);
  return out;
}

namespace {

bool write_midi_file(const Song& song, SafeFileWriter& out, const MidiExportOptions& options) {
  const std::vector<uint8_t> bytes = midi_file_bytes(song, options);
  out.write(bytes.data(), bytes.size());
  return out.commit();
}

}  // namespace

int export_midi_file(const Song& song, const std::string& path, const MidiExportOptions& options) {
  SafeFileWriter out(path);
  return out.is_open() && write_midi_file(song, out, options) ? 0 : -1;
}

int save_midi_file(Song& song, const std::string& path, const MidiExportOptions& options) {
  Host& host = *song.host;
  WaitCursor wait(host);
  SafeFileWriter out(path);
  if (failed_to_open(host, out)) return 0;
  if (write_midi_file(song, out, options)) return 1;
  ShowMessage(host, MSG_WRITE_FAILED);
  return 0;
}

}  // namespace morvane::files
