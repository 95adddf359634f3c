// The key tables read from the resources, checked against each other, and the note names.
#include <gtest/gtest.h>

#include "song/key_tables.h"
#include "testing/test_host.h"

namespace morvane::song {
namespace {

TEST(KeyTables, EveryKeyLoadsAndOutOfRangeKeysAreRefused) {
  testing::TestHost host;
  KeyTables tables;
  for (int key = 0; key < KEY_COUNT; ++key) ASSERT_EQ(load_key_tables(host, key, tables), 1);
  EXPECT_EQ(tables.key, 14);
  EXPECT_EQ(load_key_tables(host, 15, tables), 0);
  EXPECT_EQ(load_key_tables(host, -1, tables), 0);
  EXPECT_EQ(tables.key, 14);
}

TEST(KeyTables, DegreeRowsAsStored) {
  testing::TestHost host;
  KeyTables gb, c_sharp;
  ASSERT_EQ(load_key_tables(host, 13, gb), 1);
  ASSERT_EQ(load_key_tables(host, 7, c_sharp), 1);
  EXPECT_EQ(gb.treble_degrees, (std::array<int16_t, 7>{-1, 0, 2, 4, 6, 7, 9}));
  EXPECT_EQ(gb.bass_degrees, (std::array<int16_t, 7>{-1, 1, 3, 4, 6, 8, 9}));
  EXPECT_EQ(c_sharp.treble_degrees, (std::array<int16_t, 7>{1, 2, 4, 6, 7, 9, 11}));
}

// The pitch a degree row gives for each staff degree must be spelled on that degree's
// letter by the spelling table: a typo in either table breaks this.
TEST(KeyTables, DegreeRowsAgreeWithSpellings) {
  testing::TestHost host;
  for (int key = 0; key < KEY_COUNT; ++key) {
    KeyTables t;
    ASSERT_EQ(load_key_tables(host, key, t), 1);
    for (int d = 0; d < 7; ++d) {
      const int treble = 71 + t.treble_degrees[d], bass = 50 + t.bass_degrees[d];
      // Letters as steps modulo 7: B = 0, C = 1 ... A = 6; D = 2 for the bass row's start.
      EXPECT_EQ(t.spelling[treble % 12].step % 7, d % 7) << "key " << key << " treble " << d;
      EXPECT_EQ(t.spelling[bass % 12].step % 7, (d + 2) % 7) << "key " << key << " bass " << d;
    }
  }
}

TEST(KeyTables, SpellingsOfEbMajor) {
  testing::TestHost host;
  KeyTables eb;
  ASSERT_EQ(load_key_tables(host, 10, eb), 1);
  EXPECT_EQ(eb.spelling[3], (Spelling{3, false, ACCIDENTAL_NATURAL}));  // Eb: E step, no sign
  EXPECT_EQ(eb.spelling[4], (Spelling{3, true, ACCIDENTAL_NATURAL}));   // E: E step, natural
  EXPECT_EQ(eb.spelling[1], (Spelling{2, true, ACCIDENTAL_FLAT}));      // Db
}

TEST(NoteNames, SharpFlatAndEnharmonicNames) {
  struct Case {
    int key, pitch;
    const char* name;
  };
  const Case cases[] = {
      {0, 60, "C3"},    {0, 0, "C-2"},   {0, 127, "G8"},  {0, 128, "G#?"}, {0, 61, "C#3"},
      {8, 61, "Db3"},   {8, 139, "G?"},  {8, 134, "D?"},  {13, 59, "Cb2"}, {13, 61, "Db3"},
      {13, 131, "Cb?"}, {14, 64, "Fb3"}, {14, 59, "Cb2"}, {7, 0, "B#-2"},  {7, 65, "E#3"},
      {6, 65, "E#3"},   {6, 60, "C3"},   {12, 71, "B3"},  {5, 70, "A#3"},  {9, 70, "Bb3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(note_name_table(c.key)[c.pitch], c.name) << "key " << c.key << " pitch " << c.pitch;
}

}  // namespace
}  // namespace morvane::song
