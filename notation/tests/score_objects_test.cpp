// The score objects' identities, equality and ordering, and the drawing of the simpler ones.
#include <gtest/gtest.h>

#include "notation/display_list.h"
#include "notation/music_font.h"
#include "notation/score_objects.h"
#include "testing/test_host.h"

namespace morvane::notation {
namespace {

// Builds score objects by hand, with no staff around them, and checks what they report and what
// they draw. Drawing goes into a DisplayList that records each operation in order, so a test reads
// the picture back from dc.ops by index. The list keeps growing until it is cleared, so a second
// drawing in one test needs dc.clear() first. Notes also need metrics measured from a list and a
// song event to point to.
TEST(ScoreObjects, ClassNumbersAndNames) {
  DisplayList dc;
  const NoteMetrics m = NoteMetrics::measure(dc);
  const song::Event on = song::make_event(0x90, 0, 60, 64);
  const Note note(m, 0, 0, &on, 4, false, 0, 0);
  const Rest rest(dc, 0, 0, 4);
  const gClef g(0, 0);
  const fClef f(0, 0);
  const TimeSig time(0, 0, 0, 3, 4);
  const KeySig key(0, 0, 2);
  const BarLine bar(0, 0, 10);
  const Tie tie(0, 0, 10, 36, &note);
  const Stem stem(0, 0, 10, false, 3, false, false);
  const Beam beam(0, 10, 0, false, 3, 3);
  struct Case {
    const ScoreObject& object;
    int number;
    const char* name;
  };
  const Case cases[] = {{note, 257, "Note"},   {rest, 258, "Rest"},    {f, 263, "fClef"},
                        {g, 264, "gClef"},     {time, 265, "TimeSig"}, {key, 266, "KeySig"},
                        {bar, 267, "BarLine"}, {tie, 268, "Tie"},      {stem, 269, "Stem"},
                        {beam, 270, "Beam"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.object.typeCode(), c.number) << c.name;
    EXPECT_EQ(c.object.typeName(), c.name);
  }
}

TEST(ScoreObjects, EqualityAndOrdering) {
  DisplayList dc;
  const NoteMetrics m = NoteMetrics::measure(dc);
  const song::Event c4 = song::make_event(0x90, 0, 60, 64);
  const song::Event e4 = song::make_event(0x90, 0, 64, 64);
  const Note low(m, 0, 0, &c4, 4, false, 0, 0), high(m, 0, 0, &e4, 2, false, 0, 0);
  // The same event at another place and with another value still counts as the same note. Against
  // high it is the pitch that decides: 60 comes before 64.
  const Note low_again(m, 50, 50, &c4, 6, true, 0, 0);
  EXPECT_TRUE(low.sameAs(low_again));
  EXPECT_FALSE(low.sameAs(high));
  EXPECT_TRUE(low.precedes(high));
  EXPECT_FALSE(high.precedes(low));
  const Stem eighth(0, 0, 1, false, 3, false, false), quarter(5, 0, 1, true, 4, false, false);
  // Differs from eighth in everything but the value 3, so value alone makes stems equal, and it
  // orders them too: 3 precedes 4.
  const Stem other_eighth(9, 9, 19, true, 3, true, true);
  EXPECT_TRUE(eighth.sameAs(other_eighth));
  EXPECT_TRUE(eighth.precedes(quarter));
  EXPECT_FALSE(eighth.precedes(low));  // different classes are never ordered
  EXPECT_FALSE(low.sameAs(eighth));
  const Beam beam(0, 1, 0, false, 3, 3);
  // Beams have no equality, so a beam does not even match itself.
  EXPECT_FALSE(beam.sameAs(beam));
  EXPECT_TRUE(TimeSig(0, 0, 0, 3, 4).sameAs(TimeSig(9, 9, 9, 3, 4)));
  EXPECT_FALSE(TimeSig(0, 0, 0, 3, 4).sameAs(TimeSig(0, 0, 0, 6, 8)));
  EXPECT_TRUE(KeySig(0, 0, 5).sameAs(KeySig(3, 3, 5)));
  EXPECT_FALSE(KeySig(0, 0, 5).sameAs(KeySig(0, 0, 6)));
  const Rest rest(dc, 0, 0, 2);
  EXPECT_TRUE(rest.sameAs(rest));
  // The order is strict: an object equal to another, here itself, does not precede it.
  EXPECT_FALSE(rest.precedes(rest));
}

TEST(ScoreObjects, RestOfAnUnknownValueIsAnInternalError) {
  testing::TestHost host;
  DisplayList dc;
  // 7 is just past the accepted 6: the caller gets null after one message box, so the result must
  // be tested before use.
  EXPECT_EQ(make_rest(host, dc, 0, 0, 7), nullptr);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "FILE: REST, LINE: 71");
  const auto rest = make_rest(host, dc, 5, 36, 6);
  ASSERT_NE(rest, nullptr);
  rest->draw(dc);
  EXPECT_EQ(dc.ops.back().code, GLYPH_REST[6]);
}

TEST(ScoreObjects, BarLineDrawsItsNumberBelowItself) {
  DisplayList dc;
  BarLine bar(10, 42, 24);
  bar.bar_number = 12;
  bar.draw(dc);
  ASSERT_EQ(dc.ops.size(), 2u);
  EXPECT_EQ(dc.ops[0].kind, DrawOp::Line);
  // The third argument is a height: 42 + 24 = 66. The number's text starts one pixel lower, at 67.
  EXPECT_EQ(dc.ops[0].y2, 66);
  EXPECT_EQ(dc.ops[1].text, "12");
  EXPECT_EQ(dc.ops[1].y, 67);
}

TEST(ScoreObjects, TieArcsAboveForDownStemsAndBelowOtherwise) {
  DisplayList dc;
  const NoteMetrics m = NoteMetrics::measure(dc);
  const song::Event on = song::make_event(0x90, 0, 74, 64);
  Note from(m, 20, 0, &on, 4, false, 0, 0);
  from.down = true;
  const Tie over(24, 18, 60, 36, &from);
  // A sixth of the height 36 is 6 and a twelfth is 3: the box reaches 6 either side of y 18, then
  // shifts up by 3, giving 9 to 21.
  EXPECT_EQ(over.bounds(), (Rect{24, 18 - 6 - 3, 60, 18 + 6 - 3}));
  over.draw(dc);
  ASSERT_EQ(dc.ops.size(), 2u);
  EXPECT_EQ(dc.ops[0].start, 0);
  EXPECT_EQ(dc.ops[0].span, 180);
  EXPECT_EQ(dc.ops[1].y, dc.ops[0].y + 1);  // the second arc one pixel inside
  // The tie reads the stem direction through its note pointer when it draws, so the same tie now
  // arcs the other way. The note must therefore outlive the tie.
  from.down = false;
  dc.clear();
  over.draw(dc);
  EXPECT_EQ(dc.ops[0].start, 180);
  EXPECT_EQ(dc.ops[0].y, 18 - 6 + 3);
}

TEST(ScoreObjects, FlagsHangFromTheFreeEnd) {
  DisplayList dc;
  const Stem up(30, 10, 40, false, 1, false, false);
  up.draw(dc);
  ASSERT_EQ(dc.ops.size(), 2u);
  EXPECT_EQ(dc.ops[1].code, GLYPH_FLAG_UP[1]);
  EXPECT_EQ(dc.ops[1].x, 30 - 36 / 6);
  // The flag's cell is centred on the free end, the top at 10 for an up stem: 10 - 18 = -8. A down
  // stem uses its bottom at 40 instead, giving 22.
  EXPECT_EQ(dc.ops[1].y, 10 - 36 / 2);
  dc.clear();
  const Stem down(30, 10, 40, true, 3, false, false);
  down.draw(dc);
  EXPECT_EQ(dc.ops[1].code, GLYPH_FLAG_DOWN[3]);
  EXPECT_EQ(dc.ops[1].y, 40 - 36 / 2);
  dc.clear();
  const Stem quarter(30, 10, 40, true, 4, false, false);
  quarter.draw(dc);
  EXPECT_EQ(dc.ops.size(), 1u);
}

TEST(ScoreObjects, BeamLinesAndStubs) {
  DisplayList dc;
  Beam beam(10, 50, 100, true, 1, 3);  // thirty-second to eighth, stems down
  // Value 1 needs three lines and value 3 only one. The shared line runs the full width, and the
  // other two become stubs, 5 pixels apart, only if this flag allows them.
  beam.left_stub = true;
  beam.draw(dc);
  const auto lines = dc.of_kind(DrawOp::Line);
  ASSERT_EQ(lines.size(), 3u);  // one full line, two stubs at the left end
  EXPECT_EQ(lines[0].x, 10);
  EXPECT_EQ(lines[0].x2, 50);
  EXPECT_EQ(lines[0].pen_width, 3);
  EXPECT_EQ(lines[1].y, 95);  // toward the notes: up for down stems
  EXPECT_EQ(lines[1].x2, 10 + 8 - 2);
  EXPECT_EQ(lines[2].y, 90);
  dc.clear();
  beam.left_stub = false;
  beam.draw(dc);
  EXPECT_EQ(dc.of_kind(DrawOp::Line).size(), 1u);
}

}  // namespace
}  // namespace morvane::notation
