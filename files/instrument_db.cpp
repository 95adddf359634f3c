// The instrument database file and list.
#include "files/instrument_db.h"

#include <cerrno>
#include <cstring>

#include "files/file_io.h"
#include "song/messages.h"
#include "song/text.h"

namespace morvane::files {

// Keeps instrument records in a linked list and moves them to and from a file of fixed-size
// records. Loading puts each record at the head through add_instrument, so a file holding A, B, C
// gives the list C, B, A, and a search meets the file's last duplicate first. A load adds to
// whatever the list already holds; reload_instrument_db empties it beforehand to replace the
// contents.
InstrumentRecord make_instrument(std::string_view name, int16_t port, int16_t chan, int16_t patch,
                                 int16_t bank) {
  InstrumentRecord r{};
  if (!name.empty()) std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
  r.port = port;
  r.chan = chan;
  r.patch = patch;
  r.bank = bank;
  return r;
}

// The view points into r and must not outlive it.
std::string_view instrument_name(const InstrumentRecord& r) {
  return std::string_view(r.name, strnlen(r.name, sizeof r.name));
}

void start_new_song(song::Song& song, const InstrumentDb& db) {
  song::new_song(song);
  song.instrument_db_name = db.default_name;
}

std::string instrument_db_path(std::string_view name) {
  std::string file(name);
  if (file.find('.') == std::string::npos) file += ".db";
  return program_path(file);
}

int load_instrument_db(InstrumentDb& db, Host& host, std::string_view name) {
  const std::string path = instrument_db_path(name);
  FileBytes file = read_whole_file(path);
  if (file.error == ENOENT) return 1;
  if (file.error) {
    ReportFileError(host, open_error(file.error, path));
    return 0;
  }
  // A 150-byte file gives records at 0 and 71; at 142 the test needs 213 bytes, so the last 8 are
  // dropped.
  for (size_t at = 0; at + sizeof(InstrumentRecord) <= file.bytes.size();
       at += sizeof(InstrumentRecord)) {
    InstrumentRecord r;
    std::memcpy(&r, file.bytes.data() + at, sizeof r);
    r.name[sizeof r.name - 1] = 0;  // a name that fills its field still ends
    r.next = 0;
    add_instrument(db, r);
  }
  return 1;
}

int save_instrument_db(const InstrumentDb& db, Host& host, std::string_view name) {
  const std::string path = instrument_db_path(name);
  SafeFileWriter out(path);
  if (failed_to_open(host, out)) return 0;
  // Each record is taken by value, so the clearing below changes what is written and not the list
  // in memory.
  for (InstrumentRecord r : db.records) {
    // Bytes after the name's NUL and the reserved area go out as zeros.
    const size_t used = strnlen(r.name, sizeof r.name);
    std::memset(r.name + used, 0, sizeof r.name - used);
    std::memset(r.reserved, 0, sizeof r.reserved);
    r.next = 0;
    out.write(&r, sizeof r);
  }
  if (!out.commit()) {
    ReportFileError(host, open_error(out.error(), path));
    return 0;
  }
  return 1;
}

void free_instrument_db(InstrumentDb& db) {
  db.records.clear();
}

void add_instrument(InstrumentDb& db, const InstrumentRecord& record) {
  db.records.push_front(record);
}

void remove_instrument(InstrumentDb& db, const InstrumentRecord* record) {
  // Records are matched by address, so another one with equal contents stays. The caller's pointer
  // is dangling once its record is removed.
  db.records.remove_if([record](const InstrumentRecord& r) { return &r == record; });
}

InstrumentRecord* find_instrument(InstrumentDb& db, std::string_view name) {
  for (InstrumentRecord& r : db.records)
    if (song::equal_ignoring_case(instrument_name(r), name)) return &r;
  return nullptr;
}

int reload_instrument_db(song::Song& song, std::string_view name, InstrumentDb& db) {
  // The name is taken and the list emptied before the file is read, so a missing file leaves an
  // empty list with result 1, and a failed read an empty list with result 0.
  song.instrument_db_name = std::string(name);
  free_instrument_db(db);
  return load_instrument_db(db, *song.host, song.instrument_db_name);
}

}  // namespace morvane::files
