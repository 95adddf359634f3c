// The older song file reader. The whole file is parsed into new tables first and installed
// only when it was read to its end, so a damaged file never leaves half a song behind.
#include "files/OLDFILE.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "files/file_io.h"
#include "files/instrument_db.h"
#include "files/record_checks.h"
#include "files/track_repair.h"
#include "song/CONDUCT.h"
#include "song/EDIT.h"
#include "song/messages.h"

namespace morvane::files {

using namespace song;

namespace {

// Parsing runs in file order over a ByteCursor: settings, track settings, record counts,
// conductor, track records, then the tail, whose length depends on the version found at the start.
// Everything collects in an OldSong, and the resolution needed to rescale times arrives only in
// that tail, so times stay in file ticks until install. Install then rescales them, hands the
// arrays to the song and puts the first meter into the conductor. A failed parse shows its message
// and leaves a new song instead of a partly filled one.
constexpr int16_t UNVERSIONED = -100;
// Version numbers run downwards, so a later format has a smaller value and the tests use <=. A
// file at -211 has the settings block and the spare byte but no sync words; an unversioned one, at
// -100, has none of the three.
constexpr int16_t WITH_SETTINGS_86 = -120;
constexpr int16_t WITH_SPARE_BYTE = -211;
constexpr int16_t WITH_SYNC = -240;
constexpr int16_t TRACK_RECORD_LIMIT = 9200;
constexpr size_t OLD_TRACK_BYTES = 170;
constexpr size_t OLD_CONDUCTOR_BYTES = 9;
constexpr size_t OLD_EVENT_BYTES = 7;

// ReadError stands for a file that ends too early or a track without its closing record, NotValid
// for a value out of range. They lead to different messages.
enum class Failure { None, NotValid, ReadError, OutOfMemory };

// Owns all that was parsed until install moves the track arrays out. After read_tracks, counts
// includes the end record, so it is at least 1 for every track.
struct OldSong {
  int16_t version = UNVERSIONED;
  SeqInfo settings{};
  std::array<TrkInfo, NUM_TRACKS> trkinfo{};
  std::array<uint32_t, NUM_TRACKS> counts{};
  std::array<std::unique_ptr<Event[]>, NUM_TRACKS> tracks;
  std::vector<ConductorRecord> conductor;
  std::vector<MeterEntry> metermap;
  bool has_sync = false;
  std::array<uint8_t, 4> sync{};
};

// The first word is either a tempo or a version. A positive 120 is the tempo of an unversioned
// file; -240 is a version, and the tempo follows in the next word. The caller checks the cursor
// for failure once, after all fields.
void read_settings(ByteCursor& in, OldSong& s) {
  SeqInfo& q = s.settings;
  const int16_t first = in.i16();
  if (first > 0) {
    q.tempo = static_cast<uint16_t>(first);
  } else {
    s.version = first;
    q.tempo = in.u16();
  }
  q.beats = in.u16();
  q.beat_unit = in.u16();
  q.leadin_beats = in.u16();
  q.leadin_record = in.u16();
  q.leadin_play = in.u16();
  q.echo = in.u16();
  q.overdub = in.u16();
  q.auto_rewind = in.u16();
  q.stop_on = in.u16();
  q.start_on = in.u16();
  q.start_time = in.u32();
  q.stop_time = in.u32();
  q.key = in.u16();
  q.word_118 = in.u16();
  q.word_120 = in.u16();
  q.chase = in.u16();
  q.zero_ctrls = in.u16();
  in.u16();  // a word the program no longer uses
  q.click_accent = in.u16();
  q.click_record = in.u16();
  q.click_play = in.u16();
  for (uint16_t& c : q.rec_chans) c = in.u16();
  in.take(q.unused_38, sizeof q.unused_38);
}

// Picks fields by fixed offset out of one 170-byte record. Words are stored low byte first and are
// signed, so FF FF reads as -1.
TrkInfo convert_track(const uint8_t* r) {
  auto word = [r](size_t at) { return static_cast<int16_t>(r[at] | (r[at + 1] << 8)); };
  TrkInfo t{};
  t.chan = word(0);
  t.port = word(2);
  t.status = word(4);
  t.patch = word(6);
  t.selected = word(8);
  t.mode = word(10);
  const int16_t pan = word(12);  // pan + 1, 0 when never set
  // A stored 1 becomes 0 and a stored 65 becomes 64; a stored 0 also gives 64, the centre.
  t.pan = pan == 0 ? 64 : static_cast<int16_t>(pan - 1);
  t.pitch = word(16);
  t.volume = word(18);
  // The name fills up to 20 bytes and may lack a terminating zero, so strnlen bounds the search.
  set_text_field(t.name, std::string_view(reinterpret_cast<const char*>(r + 20),
                                          strnlen(reinterpret_cast<const char*>(r + 20), 20)));
  for (int i = 0; i < LINK_SLOTS; ++i) t.links[i] = word(40 + 2 * i);
  t.link_pos = word(168);
  return t;
}

// Older conductor kinds: 1 tempo point, 2 meter beats, 8 end, 10 tempo step, 11 beat length.
// Other kinds, and beat lengths of 0, carry nothing the conductor can hold and are dropped.
bool convert_conductor(const uint8_t* r, ConductorRecord& out) {
  // The time is in file ticks and is rescaled in install. The beat length below is already a share
  // of the song's whole note and must not be rescaled: a value of 4 gives a quarter of
  // WHOLE_NOTE_TICKS.
  uint32_t time;
  std::memcpy(&time, r, 4);
  const uint16_t value = static_cast<uint16_t>(r[5] | (r[6] << 8));
  switch (r[4]) {
    case 1:
      out = {TEMPO_POINT, time, value};
      return true;
    case 2:
      out = {METER_BEATS, time, static_cast<uint16_t>(value & 0xFF)};
      return true;
    case 8:
      out = {CONDUCTOR_END, time, 0};
      return true;
    case 10:
      out = {TEMPO_STEP, time, value};
      return true;
    case 11:
      if (value == 0) return false;
      out = {BEAT_TICKS, time, static_cast<uint16_t>(WHOLE_NOTE_TICKS / value)};
      return true;
    default:
      return false;
  }
}

// The size check comes before the limit check, so a count larger than the rest of the file is a
// ReadError even when it also exceeds CONDUCTOR_LIMIT.
Failure read_conductor(ByteCursor& in, OldSong& s) {
  const uint16_t n = in.u16();
  if (in.failed()) return Failure::ReadError;
  if (size_t{n} * OLD_CONDUCTOR_BYTES > in.remaining()) return Failure::ReadError;
  if (n > CONDUCTOR_LIMIT) return Failure::NotValid;
  bool ended = false;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t r[OLD_CONDUCTOR_BYTES];
    in.take(r, sizeof r);
    ConductorRecord c;
    // Records after the end marker are still taken from the cursor, since the track records start
    // right behind the last one.
    if (ended || !convert_conductor(r, c)) continue;
    s.conductor.push_back(c);
    ended = c.status == CONDUCTOR_END;
  }
  // The conductor always ends with its end marker, even when the file lost it.
  if (!ended) {
    // A full conductor gives up its last record to make room for the marker. The marker takes the
    // time of the last record kept, or 0 when none is.
    if (s.conductor.size() == CONDUCTOR_LIMIT) s.conductor.pop_back();
    s.conductor.push_back({CONDUCTOR_END, s.conductor.empty() ? 0 : s.conductor.back().time, 0});
  }
  return Failure::None;
}

// Needs the counts that parse has already read. Each track's bytes are checked against the
// remainder before its array is allocated, so the takes inside the loop cannot run short.
Failure read_tracks(ByteCursor& in, OldSong& s) {
  for (int t = 0; t < NUM_TRACKS; ++t) {
    const uint32_t n = s.counts[t];
    if (size_t{n} * OLD_EVENT_BYTES > in.remaining()) return Failure::ReadError;
    // An empty track still gets one slot, for the end record written below.
    s.tracks[t].reset(new (std::nothrow) Event[n ? n : 1]);
    if (!s.tracks[t]) return Failure::OutOfMemory;
    Event* e = s.tracks[t].get();
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t r[OLD_EVENT_BYTES];
      in.take(r, sizeof r);
      uint32_t time;
      std::memcpy(&time, r, 4);
      // The older format holds no sysex data: a sysex record refers to none.
      e[i] = r[4] == SYSEX ? make_event(SYSEX, time) : make_event(r[4], time, r[5], r[6]);
    }
    if (n == 0) {
      e[0] = end_event();
      s.counts[t] = 1;
      continue;
    }
    if (!e[n - 1].is_end()) return Failure::ReadError;
    // A DATA_END or a marked record before the last ends the track there.
    for (uint32_t i = 0; i < n; ++i) {
      if (e[i].is_end() || e[i].is_marked()) {
        e[i] = end_event(e[i].time);
        s.counts[t] = i + 1;
        break;
      }
    }
  }
  return Failure::None;
}

// An empty map passes, because install builds one from the settings. Otherwise the first entry
// must be at bar 1 and bars must strictly rise.
bool valid_meters(const std::vector<MeterEntry>& map) {
  for (size_t i = 0; i < map.size(); ++i) {
    const MeterEntry& m = map[i];
    if (m.beats == 0 || m.beats > BEATS_MAX || m.beat_unit == 0 || m.beat_unit > BEAT_UNIT_MAX)
      return false;
    if (i == 0 ? m.bar != 1 : m.bar <= map[i - 1].bar) return false;
  }
  return true;
}

Failure read_tail(ByteCursor& in, OldSong& s) {
  const uint16_t m = in.u16();
  // Each meter accounts for 17 bytes: 11 in a first block that is skipped whole, the rest in the
  // block of MeterEntry records after it.
  if (in.failed() || size_t{m} * 17 > in.remaining()) return Failure::ReadError;
  if (m > METERMAP_LIMIT) return Failure::NotValid;
  in.skip(size_t{m} * 11);
  s.metermap.resize(m);
  in.take(s.metermap.data(), size_t{m} * sizeof(MeterEntry));
  if (!valid_meters(s.metermap)) return Failure::NotValid;
  uint16_t lengths[32];
  in.take(lengths, sizeof lengths);
  // Each of the 32 lengths stands for a further 13 bytes plus that length, so a length of 10 skips
  // 23.
  for (uint16_t l : lengths) in.skip(13 + size_t{l});
  const uint16_t r = in.u16();
  // Older files lack this block, and the field then keeps the default the settings started with.
  if (s.version <= WITH_SETTINGS_86) in.take(s.settings.unused_86, sizeof s.settings.unused_86);
  if (s.version <= WITH_SPARE_BYTE) in.skip(1);
  if (s.version <= WITH_SYNC) {
    s.has_sync = true;
    for (uint8_t& b : s.sync) b = static_cast<uint8_t>(in.u16() & 0xFF);
  }
  if (in.failed()) return Failure::ReadError;
  s.settings.resolution = r;
  return Failure::None;
}

Failure parse(ByteCursor& in, OldSong& s) {
  read_settings(in, s);
  if (in.failed()) return Failure::ReadError;
  // A meter of 0 beats or a beat of length 0 would divide by zero wherever bars are counted.
  const SeqInfo& q = s.settings;
  if (q.beats == 0 || q.beats > BEATS_MAX || q.beat_unit == 0 || q.beat_unit > BEAT_UNIT_MAX)
    return Failure::NotValid;
  for (int t = 0; t < NUM_TRACKS; ++t) {
    uint8_t r[OLD_TRACK_BYTES];
    in.take(r, sizeof r);
    s.trkinfo[t] = convert_track(r);
    repair_track_settings(s.trkinfo[t]);
  }
  for (int t = 0; t < NUM_TRACKS; ++t) {
    // Each track has a six-byte entry here: four bytes that are not used, then the record count.
    // The failure check in this loop also covers the track settings read before it.
    in.skip(4);
    const int16_t count = in.i16();
    if (in.failed()) return Failure::ReadError;
    if (count < 0 || count > TRACK_RECORD_LIMIT) return Failure::NotValid;
    s.counts[t] = static_cast<uint32_t>(count);
  }
  if (!in.skip(205)) return Failure::ReadError;
  if (Failure f = read_conductor(in, s); f != Failure::None) return f;
  if (Failure f = read_tracks(in, s); f != Failure::None) return f;
  return read_tail(in, s);
}

// Older files counted 120, 192 or 240 ticks to the quarter note; the song counts 480.
uint32_t rescale(uint32_t time, uint16_t resolution) {
  // Widening to 64 bits keeps the products from overflowing, and results past the 32-bit range
  // stop at its maximum. Multiplying before halving keeps precision: at 192, a time of 3 gives 15
  // / 2 = 7. Unlisted resolutions leave times unchanged.
  uint64_t t = time;
  switch (resolution) {
    case 120:
      t *= 4;
      break;
    case 192:
      t = t * 5 / 2;
      break;
    case 240:
      t *= 2;
      break;
    default:
      break;
  }
  return t > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(t);
}

void install(Song& song, OldSong& s, const InstrumentDb& instruments) {
  // Taken before the settings are changed to 480 below; every track and conductor time is scaled
  // from this value.
  const uint16_t r = s.settings.resolution;
  song.sysex.clear();
  for (int t = 0; t < NUM_TRACKS; ++t) {
    Event* e = s.tracks[t].get();
    for (uint32_t i = 0; i < s.counts[t]; ++i) e[i].time = rescale(e[i].time, r);
    replace_track_array(song, t, std::move(s.tracks[t]), s.counts[t]);
  }
  song.trkinfo = s.trkinfo;
  {
    ConductorEdit edit(song);
    for (ConductorRecord& c : s.conductor) c.time = rescale(c.time, r);
    // The copy fits because read_conductor keeps the table within CONDUCTOR_LIMIT, end marker
    // included.
    std::memcpy(song.conductor(), s.conductor.data(), s.conductor.size() * sizeof(ConductorRecord));
    song.conductor_count = static_cast<uint32_t>(s.conductor.size());
  }
  // The song needs at least one meter entry, and metermap[0] is read below. Parse has already
  // refused settings with 0 beats or a 0 beat unit.
  if (s.metermap.empty()) s.metermap.push_back({1, s.settings.beats, s.settings.beat_unit});
  song.metermap = s.metermap;
  song.bookmarks = Bookmarks{};
  song.instrument_db_name = instruments.default_name;
  if (s.has_sync) {
    song.sync_settings = s.sync;
    for (int i = 0; i < 4; ++i) set_driver_param(song, MX_PARAM_SONG_BYTE_0 + i, s.sync[i]);
  }
  song.cur_track = 0;
  song.trkinfo[0].selected = 1;
  song.solo_track = 0;
  s.settings.resolution = 480;
  ApplySettings(song.seqinfo, s.settings);
  // The conductor gets the opening meter at time 0 as beats and beat length: 6/8 inserts 6 and an
  // eighth of WHOLE_NOTE_TICKS. This comes after the conductor table is installed, which would
  // otherwise overwrite both.
  const MeterEntry& m0 = song.metermap[0];
  if (!conductor_insert(song, 0, METER_BEATS, m0.beats) ||
      !conductor_insert(
          song, 0, BEAT_TICKS,
          static_cast<uint16_t>(WHOLE_NOTE_TICKS / std::max<uint16_t>(m0.beat_unit, 1))))
    ShowMessage(*song.host, MSG_CONDUCTOR_FULL);
}

}  // namespace

// Does not test whether the transport runs; the caller must have done so, as read_old_song_file
// does.
int read_old_song_bytes(Song& song, std::span<const uint8_t> bytes,
                        const InstrumentDb& instruments) {
  Host& host = *song.host;
  WaitCursor wait(host);
  ByteCursor in(bytes.data(), bytes.size());
  OldSong s;
  // Fields the file does not carry keep these defaults.
  s.settings = song.seqdefaults;
  switch (parse(in, s)) {
    case Failure::None:
      install(song, s, instruments);
      // Sorting during the repair reads the meter map, so it must follow install.
      if (repair_tracks(song)) ShowMessage(host, MSG_SONG_REPAIRED);
      return 1;
    case Failure::NotValid:
      ShowMessage(host, MSG_NOT_VALID);
      start_new_song(song, instruments);
      return 1;
    case Failure::ReadError:
      ShowMessage(host, MSG_READ_PROBLEM);
      start_new_song(song, instruments);
      return 0;
    case Failure::OutOfMemory:
      ShowOutOfMemory(host);
      start_new_song(song, instruments);
      return 1;
  }
  return 0;
}

// The regions are cleared only once the file is in memory; a file that cannot be read leaves the
// song and its regions as they were.
int read_old_song_file(Song& song, const std::string& path, const InstrumentDb& instruments) {
  if (song.transport_running()) return 1;
  FileBytes file = read_whole_file(path);
  if (file.error) {
    report_read_failure(*song.host, file.error, path);
    return 0;
  }
  clear_regions(song);
  return read_old_song_bytes(song, file.bytes, instruments);
}

}  // namespace morvane::files
