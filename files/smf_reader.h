// Standard MIDI File import (formats 0 and 1) into the current song.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "song/song.h"

namespace morvane::files {

// The choices of the MIDI file options dialog; they persist for the rest of the run.
struct MidiImportOptions {
  bool merge = false;      // keep the song and add the file to it
  bool keep_tempo = true;  // the file's tempo changes go into the conductor
  bool keep_meter = true;  // the file's time signatures go into the meter map
};

// What the file's header says, for a summary of the file; found is false when the import
// found no header.
struct MidiFileHeader {
  bool found = false;
  uint16_t format = 0;
  uint16_t ntrks = 0;
  uint16_t division = 0;
};

// Imports the file into song from the first selected track on. Returns 1 when the file was
// read to the end of its track chunks or stopped at an unsupported header, 0 when it cannot
// be opened, has no header or holds a malformed track chunk; every failure shows its message.
// header, when given, receives what the file's header says.
int import_midi_file(song::Song& song, const std::string& path, const MidiImportOptions& options,
                     MidiFileHeader* header = nullptr);
// The same on bytes already in memory.
int import_midi_bytes(song::Song& song, std::span<const uint8_t> bytes,
                      const MidiImportOptions& options, MidiFileHeader* header = nullptr);

// The header of a file's bytes, read without any message, for a dialog's preview: true when
// the program can read the file's track chunks, false for no header, an SMPTE division, a
// format other than 0 and 1, or a damaged header (header.found tells whether one was there).
bool peek_midi_header(std::span<const uint8_t> bytes, MidiFileHeader& header);

}  // namespace morvane::files
