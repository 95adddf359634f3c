// The instrument database: named instruments (port, channel, bank, patch) kept in a file of
// fixed 71-byte records in the program's directory, and the list the program holds in memory.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "song/host.h"
#include "song/program_directory.h"
#include "song/song.h"

namespace morvane::files {

inline constexpr size_t INSTRUMENT_DB_NAME_BYTES = 13;  // an 8.3 name and its NUL

#pragma pack(push, 1)
struct InstrumentRecord {
  char name[21];  // NUL-terminated; bytes after the NUL are 0
  int16_t port;   // output port, 0-based
  int16_t chan;   // 0 = no channel; 1-16
  int16_t patch;  // 0 = no patch; 1-128 = program 0-127
  int16_t bank;   // 0 = no bank; 1-128 = bank 0-127
  int16_t deleted;
  uint8_t reserved[38];
  int16_t next;  // not significant in the file
};
#pragma pack(pop)
static_assert(sizeof(InstrumentRecord) == 71);

InstrumentRecord make_instrument(std::string_view name, int16_t port, int16_t chan, int16_t patch,
                                 int16_t bank);
std::string_view instrument_name(const InstrumentRecord& r);

// The list, head first. A record is always added at the head; the order decides only which
// record a search finds first and the order the file is written in. The session owns the
// program's database; the readers of songs and configurations are handed it.
struct InstrumentDb {
  std::list<InstrumentRecord> records;
  std::string default_name = "instrmnt.db";  // what a new song takes as its database name
};

// The database files live in the program's directory (song/program_directory.h).
using morvane::program_directory;
using morvane::set_program_directory;

// The path of a database name: the program's directory and the name, with ".db" appended
// when the name has no '.'.
std::string instrument_db_path(std::string_view name);

// Reads the file of name into db, each record added at the head. A missing file leaves the
// list as it is and succeeds; a file that cannot be opened is reported and fails. A final
// piece shorter than a record is dropped.
[[nodiscard]] int load_instrument_db(InstrumentDb& db, Host& host, std::string_view name);
// Writes every record head first. Failures are reported; the previous file then stays.
[[nodiscard]] int save_instrument_db(const InstrumentDb& db, Host& host, std::string_view name);
void free_instrument_db(InstrumentDb& db);
void add_instrument(InstrumentDb& db, const InstrumentRecord& record);
// Unlinks and frees a record of the list; nothing happens for one not in it.
void remove_instrument(InstrumentDb& db, const InstrumentRecord* record);
// The first record whose name equals name, ignoring case; null when none.
InstrumentRecord* find_instrument(InstrumentDb& db, std::string_view name);

// After a failed load: a new song, as File > New leaves it, with db's default name.
void start_new_song(song::Song& song, const InstrumentDb& db);

// A song or configuration brought its database name: it becomes the song's current name and
// db's list is read again from that file.
int reload_instrument_db(song::Song& song, std::string_view name, InstrumentDb& db);

}  // namespace morvane::files
