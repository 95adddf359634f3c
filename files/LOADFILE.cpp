// Reading and writing the song file. Track records go between the file and exactly sized
// arrays without a copy in between; every count is checked against the bytes the file still
// holds before anything is allocated.
#include "files/LOADFILE.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <new>
#include <vector>

#include "files/OLDFILE.h"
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

constexpr char MAGIC[2] = {'M', 'V'};

#pragma pack(push, 1)
struct PatInfoEntry {
  uint32_t begaddr;
  uint32_t num_events;
};
#pragma pack(pop)
static_assert(sizeof(PatInfoEntry) == 8);
static_assert(sizeof(TrkInfo) * NUM_TRACKS == 12288);

enum class Outcome { Loaded, NotValid, OutOfMemory };

// What a load found damaged: repaired is set for what was mended while reading, tracks marks
// the tracks that repair_tracks mends once the whole song is in.
struct Repairs {
  bool repaired = false;
  std::bitset<NUM_TRACKS> tracks;
};

void release_all_tracks(Song& song) {
  song.sysex.clear();
  for (int t = 0; t < NUM_TRACKS; ++t) {
    auto block = std::make_unique<Event[]>(1);
    block[0] = end_event();
    replace_track_array(song, t, std::move(block), 1);
  }
}

Outcome read_chain(Song& song, FileReader& in, Event& e, std::vector<uint8_t>& data) {
  e.set_sysex_ref(0);
  uint32_t length;
  if (!in.get(length) || length > in.remaining()) return Outcome::NotValid;
  data.resize(length);
  if (!in.read(data.data(), length)) return Outcome::NotValid;
  if (length == 0) return Outcome::Loaded;
  const uint16_t ref = song.sysex.build_from(data);
  if (ref == 0) return Outcome::OutOfMemory;
  e.set_sysex_ref(ref);
  return Outcome::Loaded;
}

// The records go into the new array a piece at a time, and each piece is checked and its sysex
// records found while it is still in the cache; then the data of every sysex record is read. A
// track whose last record is not DATA_END gets one after it (the block holds one record more
// than the file gave for that); repair_tracks mends the rest after the load.
Outcome read_track(Song& song, FileReader& in, int track, uint32_t count, Repairs& repairs) {
  constexpr uint32_t RECORDS_A_PIECE = 32768;  // 256 KB
  if (uint64_t{count} * sizeof(Event) > in.remaining()) return Outcome::NotValid;
  auto block = std::unique_ptr<Event[]>(new (std::nothrow) Event[size_t{count} + 1]);
  if (!block) return Outcome::OutOfMemory;
  Event* e = block.get();
  // The file's last record is checked once it is known whether an end follows it.
  const uint32_t before_last = count ? count - 1 : 0;
  bool valid = true;
  std::vector<uint32_t> sysex_at;
  for (uint32_t from = 0; from < count; from += RECORDS_A_PIECE) {
    const uint32_t to = std::min(count, from + RECORDS_A_PIECE);
    if (!in.read(e + from, size_t{to - from} * sizeof(Event))) return Outcome::NotValid;
    valid &= records_are_valid(e, from, std::min(to, before_last));
    for (uint32_t i = from; i < to; ++i)
      if (e[i].status == SYSEX) sysex_at.push_back(i);
  }
  std::vector<uint8_t> data;
  for (const uint32_t i : sysex_at)
    if (const Outcome o = read_chain(song, in, e[i], data); o != Outcome::Loaded) return o;
  uint32_t n = count;
  if (n == 0 || !e[n - 1].is_end()) {
    e[n] = end_event(n ? e[n - 1].time : 0);
    ++n;
    repairs.repaired = true;
  }
  replace_track_array(song, track, std::move(block), n);
  valid &= records_are_valid(e, before_last, n - 1) && track_end_is_valid(song.patinfo[track]);
  if (!valid) repairs.tracks.set(static_cast<size_t>(track));
  return Outcome::Loaded;
}

// A conductor whose records lack their end marker gets one after its latest record (in
// place of the last record when the conductor is full); true when it had to.
bool repair_conductor(Song& song) {
  ConductorRecord* c = song.conductor();
  const uint32_t n = song.conductor_count;
  if (c[n - 1].status == CONDUCTOR_END) return false;
  uint32_t latest = 0;
  for (uint32_t i = 0; i < n; ++i) latest = std::max(latest, uint32_t{c[i].time});
  const uint32_t at = n < CONDUCTOR_LIMIT ? n : n - 1;
  c[at] = ConductorRecord{CONDUCTOR_END, latest, 0};
  song.conductor_count = at + 1;
  return true;
}

bool valid_metermap(const std::vector<MeterEntry>& map) {
  if (map.empty() || map[0].bar != 1) return false;
  for (size_t i = 0; i < map.size(); ++i) {
    if (map[i].beats == 0 || map[i].beat_unit == 0) return false;
    if (i > 0 && map[i].bar <= map[i - 1].bar) return false;
  }
  return true;
}

// The conductor, the meter map and the bookmarks; false when any is short or damaged. A
// conductor without its end marker is repaired.
bool read_maps(Song& song, FileReader& in, Repairs& repairs) {
  uint16_t count;
  if (!in.get(count) || count == 0 || count > CONDUCTOR_LIMIT) return false;
  {
    ConductorEdit edit(song);
    if (!in.read(song.conductor(), size_t{count} * sizeof(ConductorRecord))) {
      song.conductor_count = 0;
      return false;
    }
    song.conductor_count = count;
    if (repair_conductor(song)) repairs.repaired = true;
  }

  if (!in.get(count) || count > METERMAP_LIMIT) return false;
  std::vector<MeterEntry> meters(count);
  if (!in.read(meters.data(), size_t{count} * sizeof(MeterEntry)) || !valid_metermap(meters))
    return false;
  song.metermap = std::move(meters);

  song.bookmarks = Bookmarks{};
  if (!in.get(count) || count > BOOKMARK_LIMIT) return false;
  if (!in.read(song.bookmarks.records.data(), size_t{count} * sizeof(Bookmark))) return false;
  for (int i = 0; i < count; ++i) song.bookmarks.records[i].name[sizeof(Bookmark::name) - 1] = 0;
  song.bookmarks.count = count;
  return true;
}

// Steps 6-13 of a load: everything after the settings record, with what it found damaged.
Outcome read_song_body(Song& song, FileReader& in, int16_t version, Repairs& repairs,
                       InstrumentDb& instruments) {
  release_all_tracks(song);
  if (!in.read(song.trkinfo.data(), sizeof(TrkInfo) * NUM_TRACKS)) return Outcome::NotValid;
  for (TrkInfo& t : song.trkinfo) repair_track_settings(t);
  PatInfoEntry entries[NUM_TRACKS];
  if (!in.read(entries, sizeof entries)) return Outcome::NotValid;
  for (int t = 0; t < NUM_TRACKS; ++t) {
    const Outcome o = read_track(song, in, t, entries[t].num_events, repairs);
    if (o != Outcome::Loaded) return o;
  }

  if (!read_maps(song, in, repairs)) return Outcome::NotValid;

  char db_name[INSTRUMENT_DB_NAME_BYTES];
  if (!in.read(db_name, sizeof db_name)) return Outcome::NotValid;
  db_name[sizeof db_name - 1] = 0;

  if (version >= SONG_FILE_VERSION) {
    if (!in.read(song.sync_settings.data(), song.sync_settings.size())) return Outcome::NotValid;
    for (int i = 0; i < 4; ++i)
      set_driver_param(song, MX_PARAM_SONG_BYTE_0 + i, song.sync_settings[i]);
  }
  reload_instrument_db(song, std::string_view(db_name, strnlen(db_name, sizeof db_name)),
                       instruments);
  return Outcome::Loaded;
}

}  // namespace

int read_song_file(Song& song, const std::string& path, InstrumentDb& instruments) {
  if (song.transport_running()) return 1;
  Host& host = *song.host;
  FileReader in;
  if (const int error = in.open(path)) {
    report_read_failure(host, error, path);
    return 0;
  }
  WaitCursor wait(host);
  clear_regions(song);
  char magic[2];
  if (!in.read(magic, 2) || std::memcmp(magic, MAGIC, 2) != 0)
    return read_old_song_file(song, path, instruments);

  int16_t version = 0;
  SeqInfo settings{};
  if (!in.get(version) || !in.get(settings) || !usable_settings(settings)) {
    start_new_song(song, instruments);
    ShowMessage(host, MSG_NOT_VALID);
    return 0;
  }
  Repairs repairs;
  switch (read_song_body(song, in, version, repairs, instruments)) {
    case Outcome::NotValid:
      start_new_song(song, instruments);
      ShowMessage(host, MSG_NOT_VALID);
      return 0;
    case Outcome::OutOfMemory:
      ShowOutOfMemory(host);
      start_new_song(song, instruments);
      return 1;
    case Outcome::Loaded:
      break;
  }
  song.cur_track = 0;
  song.trkinfo[0].selected = 1;  // the current track is always selected
  song.solo_track = 0;
  ApplySettings(song.seqinfo, settings);
  // The tracks are mended once the meter map is in, which their sorting reads.
  const bool tracks_repaired = repair_tracks(song, repairs.tracks);
  if (repairs.repaired || tracks_repaired) ShowMessage(host, MSG_SONG_REPAIRED);
  return 1;
}

namespace {

// A track's records as the file holds them: sysex references written as 0, since reading
// builds new chains; then the data of every sysex event in order.
void write_track(const Song& song, SafeFileWriter& out, const PatInfo& p) {
  const Event* e = p.begaddr();
  uint32_t run = 0;
  for (uint32_t i = 0; i < p.num_events; ++i) {
    if (!e[i].is_sysex()) continue;
    out.write(e + run, size_t{i - run} * sizeof(Event));
    Event plain = e[i];
    plain.set_sysex_ref(0);
    out.write(&plain, sizeof plain);
    run = i + 1;
  }
  out.write(e + run, size_t{p.num_events - run} * sizeof(Event));
  for (uint32_t i = 0; i < p.num_events; ++i) {
    if (!e[i].is_sysex()) continue;
    const uint16_t ref = e[i].sysex_ref();
    out.u32(song.sysex.length(ref));
    for (uint16_t b = ref; song.sysex.valid(b); b = song.sysex.block(b).next)
      out.write(song.sysex.block(b).data, song.sysex.block(b).count);
  }
}

}  // namespace

int write_song_file(Song& song, const std::string& path) {
  Host& host = *song.host;
  WaitCursor wait(host);
  SafeFileWriter out(path);
  if (failed_to_open(host, out)) return 0;
  out.write(MAGIC, 2);
  out.u16(SONG_FILE_VERSION);
  out.write(&song.seqinfo, sizeof song.seqinfo);
  out.write(song.trkinfo.data(), sizeof(TrkInfo) * NUM_TRACKS);
  for (const PatInfo& p : song.patinfo) {
    const PatInfoEntry entry{0, p.num_events};  // begaddr means nothing outside memory
    out.write(&entry, sizeof entry);
  }
  for (const PatInfo& p : song.patinfo) write_track(song, out, p);
  out.u16(static_cast<uint16_t>(song.conductor_count));
  out.write(song.conductor(), size_t{song.conductor_count} * sizeof(ConductorRecord));
  out.u16(static_cast<uint16_t>(song.metermap.size()));
  out.write(song.metermap.data(), song.metermap.size() * sizeof(MeterEntry));
  out.u16(static_cast<uint16_t>(song.bookmarks.count));
  out.write(song.bookmarks.records.data(), size_t(song.bookmarks.count) * sizeof(Bookmark));
  char db_name[INSTRUMENT_DB_NAME_BYTES] = {};
  std::memcpy(db_name, song.instrument_db_name.data(),
              std::min(song.instrument_db_name.size(), sizeof db_name - 1));
  out.write(db_name, sizeof db_name);
  out.write(song.sync_settings.data(), song.sync_settings.size());
  if (!out.commit()) {
    ShowMessage(host, MSG_WRITE_FAILED);
    return 0;
  }
  return 1;
}

}  // namespace morvane::files
