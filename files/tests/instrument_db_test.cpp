// The instrument database file and list.
#include <cstring>

#include "files/instrument_db.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

// Exercises the instrument list against real files in the scratch directory. Tests build file
// contents from the raw bytes of InstrumentRecord, load them into a list, and compare what saving
// writes back. The file is therefore a plain run of 71-byte records with no header. The last test
// goes through the song's own reload, which fills the fixture's instruments list instead of db.
struct InstrumentFile : SongFixture {
  InstrumentFile() { std::filesystem::remove(scratch_dir() / "bank.db"); }
  static Bytes record_bytes(const InstrumentRecord& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return Bytes(p, p + sizeof r);
  }
  InstrumentDb db;
};

TEST_F(InstrumentFile, RecordsLoadAtTheHeadAndSaveReversed) {
  const InstrumentRecord piano = make_instrument("Piano", 0, 1, 1, 0);
  const InstrumentRecord strings = make_instrument("Strings", 1, 2, 49, 1);
  // Piano comes first in the file, but each record read goes to the front of the list, so Strings
  // ends up there. Saving writes from the front, which reverses the file's order.
  write_bytes(instrument_db_path("bank.db"), cat({record_bytes(piano), record_bytes(strings)}));
  ASSERT_EQ(load_instrument_db(db, host, "bank.db"), 1);
  ASSERT_EQ(db.records.size(), 2u);
  EXPECT_EQ(instrument_name(db.records.front()), "Strings");
  ASSERT_EQ(save_instrument_db(db, host, "bank.db"), 1);
  EXPECT_EQ(read_bytes(instrument_db_path("bank.db")),
            cat({record_bytes(strings), record_bytes(piano)}));
}

TEST_F(InstrumentFile, IncompleteLastRecordIsDropped) {
  Bytes b = record_bytes(make_instrument("Organ", 0, 3, 20, 0));
  // 30 bytes are less than one record of 71, so only Organ is loaded.
  b.insert(b.end(), 30, 0x41);
  write_bytes(instrument_db_path("bank.db"), b);
  ASSERT_EQ(load_instrument_db(db, host, "bank.db"), 1);
  ASSERT_EQ(db.records.size(), 1u);
  EXPECT_EQ(int{db.records.front().patch}, 20);
}

TEST_F(InstrumentFile, NameWithoutDotGetsDbInTheProgramsDirectory) {
  EXPECT_EQ(instrument_db_path("bank"), (scratch_dir() / "bank.db").string());
  EXPECT_EQ(instrument_db_path("my.lst"), (scratch_dir() / "my.lst").string());
  add_instrument(db, make_instrument("Lead", 2, 4, 81, 0));
  ASSERT_EQ(save_instrument_db(db, host, "bank"), 1);
  EXPECT_TRUE(std::filesystem::exists(scratch_dir() / "bank.db"));
}

TEST_F(InstrumentFile, MissingFileIsAnEmptyDatabaseWithoutAMessage) {
  add_instrument(db, make_instrument("Kept", 0, 0, 0, 0));
  // A missing file counts as success and leaves the list alone: the record added before is still
  // there.
  EXPECT_EQ(load_instrument_db(db, host, "nothing-here.db"), 1);
  EXPECT_EQ(db.records.size(), 1u);
  EXPECT_TRUE(texts().empty());
}

TEST_F(InstrumentFile, StoredBytesAreCleanAndNamesAlwaysEnd) {
  InstrumentRecord r = make_instrument("Bass", 0, 2, 34, 0);
  std::memset(r.name + 5, 'x', sizeof r.name - 5);  // garbage after the NUL
  r.reserved[3] = 9;
  r.next = 77;
  add_instrument(db, r);
  ASSERT_EQ(save_instrument_db(db, host, "bank.db"), 1);
  const Bytes b = read_bytes(instrument_db_path("bank.db"));
  ASSERT_EQ(b.size(), 71u);
  // "Bass" and its NUL fill bytes 0 to 4; the garbage copied in after them must be stored as
  // zeros.
  for (size_t i = 5; i < 21; ++i) EXPECT_EQ(b[i], 0) << i;
  for (size_t i = 31; i < 71; ++i) EXPECT_EQ(b[i], 0) << i;

  // No byte here is a NUL, so the name has to be cut to 20 characters on loading.
  Bytes full(71, 'N');  // a name that fills its field
  write_bytes(instrument_db_path("bank.db"), full);
  InstrumentDb loaded;
  ASSERT_EQ(load_instrument_db(loaded, host, "bank.db"), 1);
  EXPECT_EQ(instrument_name(loaded.records.front()).size(), 20u);
}

TEST_F(InstrumentFile, FindIgnoresCaseAndRemoveUnlinks) {
  add_instrument(db, make_instrument("Piano", 0, 1, 1, 0));
  add_instrument(db, make_instrument("Drums", 0, 10, 0, 0));
  InstrumentRecord* found = find_instrument(db, "pIANO");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(int{found->chan}, 1);
  // Equal in content but not an element of the list: removal goes by address, so this one takes
  // nothing out.
  const InstrumentRecord outside = make_instrument("Piano", 0, 1, 1, 0);
  remove_instrument(db, &outside);
  EXPECT_EQ(db.records.size(), 2u);
  // found points into the list and must not be used after this call.
  remove_instrument(db, found);
  EXPECT_EQ(db.records.size(), 1u);
  EXPECT_EQ(find_instrument(db, "piano"), nullptr);
}

TEST_F(InstrumentFile, SongLoadReloadsTheDatabaseOfItsName) {
  write_bytes(instrument_db_path("bank.db"), record_bytes(make_instrument("Harp", 0, 5, 47, 0)));
  // A reload replaces the list, so this record must be gone afterwards.
  add_instrument(instruments, make_instrument("Old", 0, 0, 0, 0));
  ASSERT_EQ(reload_instrument_db(song, "bank.db", instruments), 1);
  EXPECT_EQ(song.instrument_db_name, "bank.db");
  ASSERT_EQ(instruments.records.size(), 1u);
  EXPECT_EQ(instrument_name(instruments.records.front()), "Harp");
}

}  // namespace
}  // namespace morvane::files::test
