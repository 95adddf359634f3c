// Choosing a key and reading note names typed into the note fields.
#include "commands/key_signature.h"

#include "commands/tests/command_fixture.h"

namespace morvane::commands {
namespace {

using KeySignatureTest = CommandTest;

// Pitches stay the same and only their names change: 59 is written Cb2 in key 13, and 65 is E#3 in
// key 7. Key numbers run from 0 to 14, so 15 is refused and the song keeps key 7.
TEST_F(KeySignatureTest, ChoosingAKeyRenamesPitches) {
  song::KeyTables tables;
  ASSERT_EQ(key_dialog_ok(song, 13, tables), 1);
  EXPECT_EQ(song.seqinfo.key, 13);
  EXPECT_EQ(tables.note_names[59], "Cb2");
  EXPECT_EQ(tables.note_names[61], "Db3");
  EXPECT_EQ(refreshes(), 1);
  ASSERT_EQ(set_key(song, 7, tables), 1);
  EXPECT_EQ(tables.note_names[0], "B#-2");
  EXPECT_EQ(tables.note_names[65], "E#3");
  EXPECT_EQ(set_key(song, 15, tables), 0);
  EXPECT_EQ(song.seqinfo.key, 7);
}

TEST_F(KeySignatureTest, TheKeyListHoldsTheFifteenNames) {
  const auto names = key_names(host);
  ASSERT_EQ(names.size(), 15u);
  EXPECT_EQ(names[0], "C Major / A minor");
  EXPECT_EQ(names[14], "Cb Major / Ab minor");
}

// A name is sought only below the limit, 128 unless given. G#? belongs to pitch 128, so it is
// found with a limit of 140 and otherwise gives -1. Steps wrap at the same limit: 139 + 1 gives 0
// when it is 140.
TEST_F(KeySignatureTest, NoteFieldsMatchNamesWithoutCaseAndStepWithWrapping) {
  const song::NoteNames names = song::note_name_table(0);
  EXPECT_EQ(parse_note_name(names, "c3"), 60);
  EXPECT_EQ(parse_note_name(names, " G8 "), 127);
  EXPECT_EQ(parse_note_name(names, "G#?"), -1);
  EXPECT_EQ(parse_note_name(names, "G#?", 140), 128);
  EXPECT_EQ(note_field_value(host, names, "H2"), -1);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Invalid Entry."}));
  EXPECT_EQ(step_note(127, 1), 0);
  EXPECT_EQ(step_note(0, -1), 127);
  EXPECT_EQ(step_note(139, 1, 140), 0);
}

}  // namespace
}  // namespace morvane::commands
