// Standard MIDI File import: header search, two passes over each track chunk (count, then
// fill an exactly sized array), tempo and meter events into the conductor and meter map,
// names and channel prefixes into the track settings.
#include "files/smf_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "files/file_io.h"
#include "midimux/midi_bytes.h"
#include "song/CONDUCT.h"
#include "song/EDIT.h"
#include "song/messages.h"

namespace morvane::files {

using namespace song;

namespace {

constexpr int MSG_NOT_MIDI = 3;
constexpr int MSG_UNSUPPORTED_FORMAT = 34;
constexpr int MSG_SMPTE = 35;
constexpr int MSG_EXTRA_TRACKS = 36;
constexpr int MSG_CANT_OPEN = 42;
constexpr int MSG_TEMPO_CLAMPED = 117;

constexpr int CHUNK_LIMIT = 66;  // chunk indices 0-65 are looked at
constexpr uint16_t TEMPO_LOWEST = 1;
constexpr uint16_t TEMPO_HIGHEST = 300;
constexpr uint8_t BEAT_POWER_LIMIT = 5;  // beat lengths 1 to 32

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t be16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The first "MThd" in the stream. A mismatch compares the same byte again with the pattern's
// first character, so a stray 'M' before the header does not hide it.
const uint8_t* find_header(const uint8_t* p, const uint8_t* end) {
  static constexpr uint8_t pattern[4] = {'M', 'T', 'h', 'd'};
  int matched = 0;
  for (; p != end; ++p) {
    if (*p == pattern[matched]) {
      if (++matched == 4) return p - 3;
    } else {
      matched = *p == pattern[0] ? 1 : 0;
    }
  }
  return nullptr;
}

// File ticks to song ticks: trunc(f * resolution / division + 0.5), in integers when the
// division divides the resolution.
class TimeScale {
 public:
  TimeScale(uint16_t resolution, uint16_t division)
      : identity_(resolution == division),
        integral_(resolution % division == 0),
        multiplier_(resolution / division),
        factor_(static_cast<double>(resolution) / division) {}
  uint32_t operator()(uint64_t file_time) const {
    if (identity_) return file_time > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(file_time);
    if (integral_) {
      const uint64_t t = std::min<uint64_t>(file_time, UINT32_MAX) * multiplier_;
      return t > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(t);
    }
    const double t = static_cast<double>(file_time) * factor_ + 0.5;
    return t >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(t);
  }

 private:
  bool identity_;
  bool integral_;
  uint64_t multiplier_;
  double factor_;
};

// A track chunk's bytes as far as the file holds them; a length that runs past the end of
// the file is remembered, since such a chunk can never end exactly where it says.
struct Chunk {
  const uint8_t* begin;
  const uint8_t* end;
  bool truncated;
};

struct ImportState {
  Song& song;
  const MidiImportOptions& options;
  TimeScale scale;
  bool have_previous_tempo = false;
  uint16_t previous_tempo = 0;
  uint32_t previous_tempo_time = 0;
  bool conductor_full = false;
  bool sysex_full = false;
  bool tempo_clamped = false;
};

void conductor_add(ImportState& st, uint32_t time, uint8_t kind, uint16_t value) {
  if (st.conductor_full) return;
  if (!conductor_insert(st.song, time, kind, value)) {
    st.conductor_full = true;
    ShowMessage(*st.song.host, MSG_CONDUCTOR_FULL);
  }
}

// The tempo in force just after time: the last tempo point or step at or before it.
uint16_t tempo_in_force(const Song& song, uint32_t time) {
  uint16_t tempo = song.seqinfo.tempo;
  const ConductorRecord* c = song.conductor();
  for (uint32_t i = 0; i < song.conductor_count; ++i) {
    if (c[i].time > time) break;
    if (c[i].is_tempo()) tempo = c[i].value;
  }
  return tempo;
}

void on_tempo(ImportState& st, uint32_t time, uint32_t micros) {
  if (micros == 0) return;
  const uint32_t bpm = 60000000u / micros;
  const uint16_t v = static_cast<uint16_t>(std::clamp<uint32_t>(bpm, TEMPO_LOWEST, TEMPO_HIGHEST));
  if (st.options.keep_tempo) {
    // A song plays at most 300 BPM; a faster tempo is kept at that, and the user told once.
    if (v != bpm && !st.tempo_clamped) {
      st.tempo_clamped = true;
      ShowMessage(*st.song.host, MSG_TEMPO_CLAMPED);
    }
    if (time == 0) {
      set_initial_tempo(st.song, v);
      set_tempo(st.song, v);
    } else {
      const uint16_t before =
          st.have_previous_tempo ? st.previous_tempo : tempo_in_force(st.song, time - 1);
      // The point one tick early holds the old tempo up to the change. It is left out when it
      // would repeat the tempo or a point this file already put there, so that importing an
      // exported file gives back the same conductor.
      const bool point_before_exists = st.have_previous_tempo && st.previous_tempo_time + 1 >= time;
      if (before != v && !point_before_exists) conductor_add(st, time - 1, TEMPO_POINT, before);
      conductor_add(st, time, TEMPO_POINT, v);
    }
  }
  st.have_previous_tempo = true;
  st.previous_tempo = v;
  st.previous_tempo_time = time;
}

void on_time_signature(ImportState& st, uint32_t time, uint8_t beats, uint8_t power) {
  if (!st.options.keep_meter) return;
  if (beats == 0 || beats > BEATS_MAX || power > BEAT_POWER_LIMIT) return;
  const uint16_t unit = static_cast<uint16_t>(1u << power);
  const Bbt at = ticks_to_bbt(st.song, time);
  if (at.bar <= 1) {
    set_meter(st.song, beats, unit);
    set_song_meter(st.song, beats, unit);
    return;
  }
  // The meter map entry brings its meter records into the conductor at the bar's start. A
  // bar that has its meter already keeps it: files repeat time signatures in every chunk, and
  // that is no reason to tell the user the bar has been defined.
  if (at.bar > UINT16_MAX) return;
  const auto bar = static_cast<uint16_t>(at.bar);
  for (const MeterEntry& m : st.song.metermap)
    if (m.bar == bar) return;
  (void)metermap_insert(st.song, bar, beats, unit);
}

// What the counting pass finds in a chunk: the records it gives and the channels (one bit
// each) of its channel messages.
struct ChunkCount {
  uint32_t events = 0;
  uint16_t channels = 0;
};

// What one pass over a chunk does beyond walking it.
struct PassTarget {
  int track = -1;          // whose names and channel prefix the chunk sets; -1 for none
  Event* out = nullptr;    // where the records go; null when they are not kept
  bool conductor = false;  // tempo and time signatures go to the song
  uint16_t channels = 0;   // the channels the chunk's channel messages use
};

// A channel prefix names the track's channel only when the track's own channel messages are
// all on it, or it has none: a drum track whose notes are on channel 10 keeps them there
// whatever its prefix says.
bool prefix_is_track_channel(uint16_t channels, uint8_t prefix) {
  return (channels & ~(1u << prefix)) == 0;
}

// The meta events the song keeps: names and channel prefix into the track's settings,
// tempo and time signatures into the conductor and the meter map.
void apply_meta(ImportState& st, const PassTarget& target, uint8_t type,
                std::span<const uint8_t> body, uint32_t time) {
  const auto text = [&body] {
    return std::string_view(reinterpret_cast<const char*>(body.data()),
                            std::min<size_t>(body.size(), TRACK_NAME_BYTES - 1));
  };
  if (target.track >= 0) {
    TrkInfo& t = st.song.trkinfo[target.track];
    if (type == 0x03) set_text_field(t.name, text());
    if (type == 0x04) set_text_field(t.instrument, text());
    // Only 0-15 name a channel; anything else is ignored.
    if (type == 0x20 && !body.empty() && body[0] < 16 &&
        prefix_is_track_channel(target.channels, body[0]))
      t.chan = static_cast<int16_t>(body[0] + 1);
  }
  if (!target.conductor) return;
  if (type == 0x51 && body.size() >= 3)
    on_tempo(st, time, (uint32_t{body[0]} << 16) | (uint32_t{body[1]} << 8) | body[2]);
  if (type == 0x58 && body.size() >= 2) on_time_signature(st, time, body[0], body[1]);
}

// A sysex record with its data chain; false when no block is left for the data, and the
// event is then dropped with the user told once.
bool store_sysex(ImportState& st, std::span<const uint8_t> data, uint32_t time, Event& out) {
  uint16_t ref = 0;
  if (!data.empty()) {
    ref = st.song.sysex.build_from(data);
    if (ref == 0) {
      if (!st.sysex_full) ShowOutOfMemory(*st.song.host);
      st.sysex_full = true;
      return false;
    }
  }
  out = make_event(SYSEX, time);
  out.set_sysex_ref(ref);
  return true;
}

// One walk over a chunk up to its End of Track. Without Apply it only counts the MIDI and
// sysex events, notes their channels and checks the structure; with Apply it stores the
// records (the last one DATA_END) and applies the meta events.
template <bool Apply>
class ChunkWalk {
 public:
  ChunkWalk(ImportState* st, const Chunk& c, const PassTarget& target)
      : st_(st),
        target_(target),
        out_(target.out),
        p_(c.begin),
        end_(c.end),
        truncated_(c.truncated) {}

  // False for a malformed chunk; otherwise count says what it gives.
  bool run(ChunkCount& count) {
    for (;;) {
      uint32_t delta;
      if (p_ != end_ && *p_ < 0x80) {
        delta = *p_++;
      } else if (!vlq(delta)) {
        return false;
      }
      file_time_ += delta;  // at most 2^32 ticks for every 5 bytes: no overflow in 64 bits
      if (p_ == end_) return false;
      const uint8_t b = *p_++;
      Step step = Step::Next;
      if (b < 0xF0) {
        step = channel_message(b);
      } else if (b == 0xFF) {
        step = meta_event();
      } else if (b == 0xF0 || b == 0xF7) {
        step = sysex_event();
      } else {
        // Stray system messages that a file should not hold are stepped over.
        for (int k = midimux::system_data_bytes(b); k > 0 && p_ != end_ && *p_ < 0x80; --k) ++p_;
      }
      if (step == Step::Malformed) return false;
      if (step == Step::EndOfTrack) {
        count = ChunkCount{n_, channels_};
        return true;
      }
    }
  }

 private:
  enum class Step { Next, EndOfTrack, Malformed };

  bool vlq(uint32_t& value) {
    if (p_ == end_) return false;
    uint8_t b = *p_++;
    if (b < 0x80) {
      value = b;
      return true;
    }
    uint64_t v = b & 0x7F;
    do {
      if (p_ == end_) return false;
      b = *p_++;
      v = std::min<uint64_t>((v << 7) | (b & 0x7F), UINT32_MAX);
    } while (b & 0x80);
    value = static_cast<uint32_t>(v);
    return true;
  }

  // A length and the bytes it counts, as meta and sysex events carry them.
  bool counted_bytes(std::span<const uint8_t>& body) {
    uint32_t length;
    if (!vlq(length) || length > static_cast<size_t>(end_ - p_)) return false;
    body = std::span<const uint8_t>(p_, length);
    p_ += length;
    return true;
  }

  uint32_t time() const { return st_->scale(file_time_); }

  // A channel message, with its status or under running status.
  Step channel_message(uint8_t b) {
    uint8_t status = running_;
    uint8_t d1 = b;
    if (b & 0x80) {
      running_ = status = b;
      if (p_ == end_) return Step::Malformed;
      d1 = *p_++;
    } else if (running_ == 0) {
      return Step::Next;  // a data byte before any status says nothing
    }
    uint8_t d2 = 0;
    if (midimux::channel_data_bytes(status) == 2) {
      if (p_ == end_) return Step::Malformed;
      d2 = *p_++;
    }
    if constexpr (Apply) {
      // A data byte never carries bit 7 into the song.
      if (out_) out_[n_] = make_event(status, time(), d1 & 0x7F, d2 & 0x7F);
    } else {
      channels_ |= static_cast<uint16_t>(1u << (status & 0x0F));
    }
    ++n_;
    return Step::Next;
  }

  Step meta_event() {
    if (p_ == end_) return Step::Malformed;
    const uint8_t type = *p_++;
    if (type == 0x2F) return end_of_track();
    std::span<const uint8_t> body;
    if (!counted_bytes(body)) return Step::Malformed;
    if constexpr (Apply) apply_meta(*st_, target_, type, body, time());
    return Step::Next;
  }

  // End of Track ends the chunk. Its length should be 0; files in the wild carry a stray
  // length byte (FF 2F 48) that counts bytes the chunk does not hold, and the chunk still
  // ends there. Bytes beyond what the length counts mean a damaged chunk.
  Step end_of_track() {
    uint32_t length = 0;
    if (p_ != end_ && !vlq(length)) return Step::Malformed;
    p_ += std::min<size_t>(length, static_cast<size_t>(end_ - p_));
    if (p_ != end_ || truncated_) return Step::Malformed;
    if constexpr (Apply) {
      if (out_) out_[n_] = end_event(time());
    }
    return Step::EndOfTrack;
  }

  Step sysex_event() {
    std::span<const uint8_t> body;
    if (!counted_bytes(body)) return Step::Malformed;
    if constexpr (Apply) {
      if (out_ && !store_sysex(*st_, body, time(), out_[n_])) return Step::Next;
    }
    ++n_;
    return Step::Next;
  }

  ImportState* st_;
  const PassTarget& target_;
  Event* const out_;  // where the records go; null when they are not kept
  const uint8_t* p_;
  const uint8_t* const end_;
  const bool truncated_;
  uint64_t file_time_ = 0;
  uint8_t running_ = 0;
  uint32_t n_ = 0;
  uint16_t channels_ = 0;
};

template <bool Apply>
bool walk_chunk(ImportState* st, const Chunk& c, const PassTarget& target, ChunkCount& count) {
  return ChunkWalk<Apply>(st, c, target).run(count);
}

void release_track_sysex(Song& song, int track) {
  PatInfo& pi = song.patinfo[track];
  for (uint32_t i = 0; i + 1 < pi.num_events; ++i)
    if (pi.block[i].is_sysex()) song.sysex.release(pi.block[i].sysex_ref());
}

void empty_track(Song& song, int track) {
  release_track_sysex(song, track);
  auto block = std::unique_ptr<Event[]>(new (std::nothrow) Event[1]);
  if (!block) return;  // the old array stays: better than no array at all
  block[0] = end_event();
  replace_track_array(song, track, std::move(block), 1);
}

// Second pass into an exactly sized array for track; false when it cannot be allocated.
bool fill_track(ImportState& st, const Chunk& c, int track, const ChunkCount& count,
                bool conductor) {
  Song& song = st.song;
  auto block = std::unique_ptr<Event[]>(new (std::nothrow) Event[size_t{count.events} + 1]);
  if (!block) {
    empty_track(song, track);
    ShowOutOfMemory(*song.host);
    return false;
  }
  ChunkCount stored;
  walk_chunk<true>(&st, c, PassTarget{track, block.get(), conductor, count.channels}, stored);
  release_track_sysex(song, track);
  replace_track_array(song, track, std::move(block), stored.events + 1);
  return true;
}

int first_selected_track(const Song& song) {
  for (int t = 0; t < NUM_TRACKS; ++t)
    if (song.trkinfo[t].selected) return t;
  return std::clamp(song.cur_track, 0, NUM_TRACKS - 1);
}

// A chunk of another kind, which a reader steps over: four printable characters and a length
// that the file holds.
bool is_alien_chunk(const uint8_t* type, uint32_t length, size_t available) {
  for (int i = 0; i < 4; ++i)
    if (type[i] < 0x20 || type[i] > 0x7E) return false;
  return length <= available;
}

}  // namespace

namespace {

struct Header {
  bool found = false;  // a whole header is there, whether or not it can be read on
  uint16_t format = 0;
  uint16_t ntrks = 0;
  uint16_t division = 0;
  const uint8_t* chunks = nullptr;  // the first chunk after the header
};

enum class HeaderVerdict { Readable, NotMidi, Smpte, UnsupportedFormat };

// Finds and checks the header, showing nothing.
HeaderVerdict parse_header(std::span<const uint8_t> bytes, Header& h) {
  const uint8_t* const file_end = bytes.data() + bytes.size();
  const uint8_t* m = find_header(bytes.data(), file_end);
  if (!m || file_end - m < 14) return HeaderVerdict::NotMidi;
  const uint32_t length = be32(m + 4);
  h = Header{true, be16(m + 8), be16(m + 10), be16(m + 12), nullptr};
  if (h.division & 0x8000) return HeaderVerdict::Smpte;
  if (h.format > 1) return HeaderVerdict::UnsupportedFormat;
  if (length < 6 || length > static_cast<size_t>(file_end - (m + 8)) || h.division == 0)
    return HeaderVerdict::NotMidi;
  h.chunks = m + 8 + length;
  return HeaderVerdict::Readable;
}

// How far an import got. The public functions give 1 for a file read whole or stopped at a
// header the program does not read, and 0 for a malformed one.
enum class MidiRead { Whole, StoppedAtUnsupportedHeader, Malformed };

int import_result(MidiRead read) {
  return read == MidiRead::Malformed ? 0 : 1;
}

// The header's verdict, with its message shown: nullopt when the chunks can be read, else
// where the import ends.
std::optional<MidiRead> read_header(Host& host, std::span<const uint8_t> bytes, Header& h) {
  switch (parse_header(bytes, h)) {
    case HeaderVerdict::Readable:
      return std::nullopt;
    case HeaderVerdict::Smpte:
      ShowMessage(host, MSG_SMPTE);
      return MidiRead::StoppedAtUnsupportedHeader;
    case HeaderVerdict::UnsupportedFormat:
      ShowMessage(host, MSG_UNSUPPORTED_FORMAT);
      return MidiRead::StoppedAtUnsupportedHeader;
    case HeaderVerdict::NotMidi:
      break;
  }
  ShowMessage(host, MSG_NOT_MIDI);
  return MidiRead::Malformed;
}

// The chunk loop: each track chunk to the next destination track.
class ChunkImport {
 public:
  ChunkImport(Song& song, const MidiImportOptions& options, const Header& h)
      : st_{song, options, TimeScale(song.resolution() ? song.resolution() : 480, h.division)},
        format_(h.format),
        next_track_(first_selected_track(song)) {}

  // Takes the track chunk of index; false when the import stops there.
  bool take(const Chunk& c, int index) {
    ChunkCount count;
    if (!walk_chunk<false>(nullptr, c, PassTarget{}, count)) {
      ShowMessage(*st_.song.host, MSG_NOT_MIDI);
      result_ = MidiRead::Malformed;
      return false;
    }
    ChunkCount ignored;
    if (format_ == 1 && index == 0) {
      walk_chunk<true>(&st_, c, PassTarget{-1, nullptr, true}, ignored);
      // Events in the tempo chunk are kept on a track of their own after the file's tracks.
      if (count.events > 0) {
        first_chunk_ = c;
        first_chunk_count_ = count;
      }
      return true;
    }
    if (next_track_ >= NUM_TRACKS) {
      extra_ignored_ = true;
      walk_chunk<true>(&st_, c, PassTarget{-1, nullptr, true}, ignored);
      return true;
    }
    const int t = next_track_++;
    if (!fill_track(st_, c, t, count, true)) return false;
    imported_.push_back(t);
    return true;
  }

  MidiRead finish() {
    if (first_chunk_count_.events > 0) {
      if (next_track_ < NUM_TRACKS) {
        const int t = next_track_++;
        if (fill_track(st_, first_chunk_, t, first_chunk_count_, false)) imported_.push_back(t);
      } else {
        extra_ignored_ = true;
      }
    }
    if (extra_ignored_) ShowMessage(*st_.song.host, MSG_EXTRA_TRACKS);
    for (int t : imported_) update_end_time(st_.song, t);
    return result_;
  }

 private:
  ImportState st_;
  uint16_t format_;
  int next_track_;
  std::vector<int> imported_;
  MidiRead result_ = MidiRead::Whole;
  bool extra_ignored_ = false;
  Chunk first_chunk_{};
  ChunkCount first_chunk_count_;
};

}  // namespace

int import_midi_bytes(Song& song, std::span<const uint8_t> bytes, const MidiImportOptions& options,
                      MidiFileHeader* header) {
  Host& host = *song.host;
  WaitCursor wait(host);
  if (!options.merge) new_song(song);
  Header h;
  const std::optional<MidiRead> stopped = read_header(host, bytes, h);
  if (header && h.found) *header = MidiFileHeader{true, h.format, h.ntrks, h.division};
  if (stopped) return import_result(*stopped);

  ChunkImport import(song, options, h);
  const uint8_t* const file_end = bytes.data() + bytes.size();
  const uint8_t* p = h.chunks;
  for (int index = 0; index < h.ntrks && index < CHUNK_LIMIT;) {
    if (file_end - p < 8) {
      ShowMessage(host, MSG_NOT_MIDI);  // the file ends before its last chunk
      break;
    }
    const uint8_t* type = p;
    const uint32_t length = be32(p + 4);
    p += 8;
    const size_t available = static_cast<size_t>(file_end - p);
    if (std::memcmp(type, "MTrk", 4) != 0) {
      if (!is_alien_chunk(type, length, available)) {
        ShowMessage(host, MSG_NOT_MIDI);
        break;
      }
      p += length;
      continue;
    }
    const Chunk c{p, p + std::min<size_t>(length, available), length > available};
    p = c.end;
    if (!import.take(c, index++)) break;
  }
  return import_result(import.finish());
}

bool peek_midi_header(std::span<const uint8_t> bytes, MidiFileHeader& header) {
  Header h;
  const bool readable = parse_header(bytes, h) == HeaderVerdict::Readable;
  header = MidiFileHeader{h.found, h.format, h.ntrks, h.division};
  return readable;
}

int import_midi_file(Song& song, const std::string& path, const MidiImportOptions& options,
                     MidiFileHeader* header) {
  FileBuffer file;
  if (const int error = file.open(path)) {
    ShowMessage(*song.host, error == FILE_TOO_LARGE ? MSG_FILE_TOO_LARGE : MSG_CANT_OPEN);
    return 0;
  }
  return import_midi_bytes(song, file.bytes(), options, header);
}

}  // namespace morvane::files
