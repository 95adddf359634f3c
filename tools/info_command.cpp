// morvane-cli info: what a file holds, in a few lines: its kind, tracks, events, length, and
// its tempo and meter maps.
#include <algorithm>
#include <cstdio>
#include <string>

#include "files/instrument_db.h"
#include "files/open_file.h"
#include "song/CONDUCT.h"
#include "tools/command.h"

namespace morvane::cli {

namespace {

// Reads one file and prints what it holds. open_file fills both a song and an OpenedFile record:
// the kind line comes from the record and is printed even after a failed read, the summary from
// the song and only after a good one. Track, event and length figures come from patinfo, the tempo
// range from the conductor records and the meters from metermap.
std::string kind_line(const files::OpenedFile& opened) {
  switch (opened.kind) {
    case files::FileKind::SongFile:
      return "song file";
    case files::FileKind::OldSongFile:
      return "older song file";
    case files::FileKind::MidiFile:
      break;
  }
  const files::MidiFileHeader& h = opened.midi;
  // The numbers are given only when a header was found: format 1, 5 chunks and division 480 read
  // "MIDI file format 1, 5 track chunks, division 480".
  if (!h.found) return "MIDI file";
  return "MIDI file format " + std::to_string(h.format) + ", " + std::to_string(h.ntrks) +
         " track chunks, division " + std::to_string(h.division);
}

void print_summary(const song::Song& song) {
  int tracks = 0;
  uint64_t events = 0;
  uint32_t length = 0;
  // num_events includes the closing end record, so a track with a count of 1 is empty and one with
  // 5 adds 4 events. The subtraction relies on each track having at least that record.
  for (const song::PatInfo& p : song.patinfo) {
    if (p.num_events > 1) ++tracks;
    events += p.num_events - 1;
    // The end record's time is the track's end, which can lie after its last event; the latest one
    // is the song's length.
    length = std::max(length, uint32_t{p.end_record()->time});
  }
  std::printf("tracks %d\nevents %llu\n", tracks, static_cast<unsigned long long>(events));
  std::printf("length %u ticks (%s)\n", length, song::format_position(song, length).c_str());
  std::printf("resolution %u\n", song.resolution());
  int changes = 0;
  // The limits start reversed so that the first tempo record sets both. Values 120, 90 and 140
  // give 3 records, 90 to 140.
  uint16_t low = 0xFFFF, high = 0;
  const song::ConductorRecord* c = song.conductor();
  for (uint32_t i = 0; i < song.conductor_count; ++i) {
    // The conductor array also holds other kinds of record, whose value must not enter the tempo
    // range.
    if (c[i].status != song::TEMPO_POINT && c[i].status != song::TEMPO_STEP) continue;
    ++changes;
    low = std::min(low, uint16_t{c[i].value});
    high = std::max(high, uint16_t{c[i].value});
  }
  // Without a tempo record the limits would still be 65535 and 0, so the song's basic tempo stands
  // for both.
  if (changes == 0) low = high = song.seqinfo.tempo;
  std::printf("tempo %u at the start, %d tempo records, %u to %u\n", song::first_tempo(song),
              changes, low, high);
  for (const song::MeterEntry& m : song.metermap)
    std::printf("meter bar %u %u/%u\n", m.bar, m.beats, m.beat_unit);
  std::printf("bookmarks %d\n", song.bookmarks.count);
}

int run_info(std::span<char* const> args, CliHost& host) {
  files::OpenOptions open;
  std::string path;
  for (size_t i = 0; i < args.size();) {
    std::string error;
    if (files::take_open_option(args, i, open, error)) {
      if (!error.empty()) {
        std::fprintf(stderr, "morvane-cli info: %s\n", error.c_str());
        return 2;
      }
      continue;
    }
    // Two dashes mark an option here, so a word with a single dash is taken as the file name.
    if (!path.empty() || std::string_view(args[i]).starts_with("--")) {
      std::fprintf(stderr, "morvane-cli info: give one FILE\n");
      return 2;
    }
    path = args[i++];
  }
  if (path.empty()) {
    std::fprintf(stderr, "morvane-cli info: give one FILE\n");
    return 2;
  }
  song::Song song;
  song.host = &host;
  files::InstrumentDb instruments;
  files::OpenedFile opened;
  const bool read = host.file_read(files::open_file(song, path, open, instruments, &opened));
  std::printf("file %s\nkind %s\n", path.c_str(), kind_line(opened).c_str());
  if (read) print_summary(song);
  return read ? 0 : 1;
}

const RegisterCommand registration{{
    "info",
    "summarise a song or MIDI file: kind, tracks, events, length, tempo, meter",
    "usage: morvane-cli info [--merge] [--no-tempo] [--no-meter] [--track N] FILE\n"
    "Opens FILE as File > Open does and prints its kind, the tracks holding events, the\n"
    "number of events, the song's length, its tempo and meter maps.\n"
    "Warnings about the file go to standard error; the exit code is 1 when it could not be\n"
    "read.\n",
    run_info,
}};

}  // namespace

}  // namespace morvane::cli
