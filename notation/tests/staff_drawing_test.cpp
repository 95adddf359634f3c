// Where a staff puts pitches, and how notes, key signatures and the staff itself draw:
// spelling by key, dots, ledger lines, key signatures and the order of drawing.
#include "notation/music_font.h"
#include "notation/tests/notation_fixture.h"

namespace morvane::notation {
namespace {

using DrawingTest = StaffTest;

// Draws one note alone and returns what was drawn, in staff coordinates (staff y = h).
std::vector<DrawOp> drawn(const Note& note) {
  DisplayList list;
  note.draw(list);
  return list.ops;
}

TEST_F(DrawingTest, MiddleLinesOfTrebleAndBass) {
  make_staff(true);
  track = make_track({{71, 0, 120}, {72, 120, 120}, {69, 240, 120}});
  add_all();
  auto n = notes();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0]->step, 0);
  EXPECT_EQ(n[0]->y, H);  // the head's cell is the staff's cell: centre on the middle line
  EXPECT_EQ(n[1]->step, -1);
  EXPECT_EQ(n[2]->step, 1);
  make_staff(false);
  track = make_track({{50, 0, 120}, {43, 120, 120}});
  add_all();
  n = notes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0]->step, 0);
  EXPECT_EQ(n[1]->step, 4);  // G2 on the bottom line
}

TEST_F(DrawingTest, EbMajorSpellsEbPlainAndENatural) {
  make_staff(true, 120, 30, 16, 10);
  track = make_track({{63, 0, 120}, {64, 120, 120}});
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0]->y, n[1]->y);
  EXPECT_EQ(n[0]->accidental, 0);
  EXPECT_EQ(n[1]->accidental, GLYPH_NATURAL);
  const auto ops = drawn(*n[1]);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1].code, GLYPH_NATURAL);
  EXPECT_EQ(ops[1].x, n[1]->x - 7);  // one accidental width left of the head
}

TEST_F(DrawingTest, GbMajorPutsCbOnTheCAbove) {
  make_staff(true, 120, 30, 16, 13);
  track = make_track({{59, 0, 120}, {60, 120, 120}});
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0]->y, n[1]->y);  // pitch 59 sits on the C step of 60
  EXPECT_EQ(n[0]->accidental, 0);
}

TEST_F(DrawingTest, DotRisesOffALineAndStaysInASpace) {
  make_staff();
  track = make_track({{71, 0, 180}, {72, 240, 180}});
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 2u);
  ASSERT_TRUE(n[0]->dotted && n[1]->dotted);
  const auto on_line = drawn(*n[0]);
  EXPECT_EQ(on_line.back().code, GLYPH_DOT);
  EXPECT_EQ(on_line.back().x, n[0]->right);
  EXPECT_EQ(on_line.back().y, n[0]->y - H / 12);
  const auto in_space = drawn(*n[1]);
  EXPECT_EQ(in_space.back().code, GLYPH_DOT);
  EXPECT_EQ(in_space.back().y, n[1]->y);
}

TEST_F(DrawingTest, LedgerLinesAboveTheTrebleStaff) {
  make_staff();
  track = make_track({{84, 0, 120}, {86, 120, 120}, {81, 240, 120}});
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0]->step, -8);
  EXPECT_EQ(n[1]->step, -9);
  EXPECT_EQ(n[2]->step, -6);
  const int middle = H + H / 2;
  const int step = H / 12;
  auto ledger_ys = [](const std::vector<DrawOp>& ops) {
    std::vector<int> ys;
    for (const DrawOp& op : ops)
      if (op.kind == DrawOp::Line) ys.push_back(op.y);
    return ys;
  };
  EXPECT_EQ(ledger_ys(drawn(*n[0])), (std::vector<int>{middle - 8 * step, middle - 6 * step}));
  EXPECT_EQ(ledger_ys(drawn(*n[1])), (std::vector<int>{middle - 8 * step, middle - 6 * step}));
  EXPECT_EQ(ledger_ys(drawn(*n[2])), (std::vector<int>{middle - 6 * step}));
  const DrawOp first = drawn(*n[0])[1];
  EXPECT_EQ(first.x, n[0]->x - 2);
  EXPECT_EQ(first.x2, n[0]->right);
}

TEST_F(DrawingTest, LedgerLinesBelowTheBassStaff) {
  make_staff(false);
  track = make_track({{40, 0, 120}, {36, 120, 120}, {38, 240, 120}, {52, 360, 120}});
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0]->step, 6);  // E2 on the first line below
  EXPECT_EQ(drawn(*n[0]).size(), 2u);
  EXPECT_EQ(n[1]->step, 8);  // C2 on the second
  EXPECT_EQ(drawn(*n[1]).size(), 3u);
  EXPECT_EQ(drawn(*n[2]).size(), 2u);  // D2 hangs from the first
  EXPECT_EQ(drawn(*n[3]).size(), 1u);  // inside the staff: no line
}

TEST_F(DrawingTest, ExtremePitchesAreDrawnWithoutFault) {
  make_staff();
  track = make_track({{0, 0, 120}, {127, 120, 120}});
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[1]->step, -33);
  EXPECT_EQ(drawn(*n[1]).size(), 1u + 14u);  // the head, ledger lines -32 ... -6
  EXPECT_EQ(drawn(*n[0]).size(), 1u + 18u);  // step 41: lines 40 ... 6
}

TEST_F(DrawingTest, SevenSharpsAndSevenFlats) {
  struct Case {
    int key;
    uint8_t glyph;
    std::vector<int> steps;
  };
  const Case cases[] = {
      {7, GLYPH_SHARP, {0, 3, -1, 2, 5, 1, 4}},
      {14, GLYPH_FLAT, {4, 1, 5, 2, 6, 3, 7}},
  };
  for (const Case& c : cases) {
    make_staff(true, 120, 30, 16, c.key);
    dc.clear();
    staff->key_sig().draw(dc);
    const auto glyphs = dc.glyphs(c.glyph);
    ASSERT_EQ(glyphs.size(), 7u) << c.key;
    const int top = H - H / 3;  // the treble key signature's shift
    for (size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(glyphs[i].x, M + 7 * static_cast<int>(i)) << c.key;
      EXPECT_EQ(glyphs[i].y, top + c.steps[i] * H / 12) << c.key;
    }
    // The time signature and the first column move right by the key's width.
    EXPECT_EQ(staff->time_sig().x, M + 7 * 7 + 1);
    EXPECT_EQ(staff->first_column_x(), M + 7 * 7 + 1 + M);
  }
}

TEST_F(DrawingTest, BassKeySignatureSitsAStaffSpaceLower) {
  make_staff(false, 120, 30, 16, 1);
  dc.clear();
  staff->key_sig().draw(dc);
  ASSERT_EQ(dc.glyphs(GLYPH_SHARP).size(), 1u);
  EXPECT_EQ(dc.glyphs(GLYPH_SHARP)[0].y, H - H / 6);  // F on the second line from the top
}

TEST_F(DrawingTest, StaffDrawsLinesTimeSignatureObjectsTiesThenClef) {
  make_staff();
  track = make_track({{72, 240, 480}});  // ties out of the staff
  add_all();
  complete();
  dc.clear();
  staff->draw(dc);
  // The staff's origin is h above its y: here y = h, so staff and window coordinates agree.
  const int width = staff->area().right - staff->area().left + 1;
  EXPECT_EQ(dc.glyphs(GLYPH_STAFF_TILE).size(), static_cast<size_t>(width / M + 1));
  EXPECT_EQ(dc.ops.front().code, GLYPH_STAFF_TILE);
  const auto texts = dc.of_kind(DrawOp::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "4");
  EXPECT_EQ(texts[0].y, H + H / 6);
  EXPECT_EQ(texts[1].y, H + H / 2);
  EXPECT_EQ(dc.ops.back().code, GLYPH_TREBLE_CLEF);
  EXPECT_EQ(dc.ops.back().y, H);
  const auto arcs = dc.of_kind(DrawOp::Arc);
  EXPECT_EQ(arcs.size(), 2u);  // one tie, two arcs
}

TEST_F(DrawingTest, SelectedNoteDrawsRedAndRestoresTheColour) {
  make_staff();
  track = make_track({{72, 0, 120}});
  add_all();
  dc.set_colour({1, 2, 3});
  staff->highlight(dc, &track[0]);
  ASSERT_FALSE(dc.ops.empty());
  EXPECT_EQ(dc.ops.front().colour, SELECTED_RED);
  EXPECT_EQ(dc.colour(), (Rgb{1, 2, 3}));
  EXPECT_TRUE(notes()[0]->selected);
  staff->clear_highlights(dc);
  EXPECT_FALSE(notes()[0]->selected);
}

TEST_F(DrawingTest, ObjectsBoundsCoverEverythingDrawnInWindowCoordinates) {
  make_staff();
  staff->set_start(0);
  EXPECT_EQ(staff->objects_bounds(), Rect{});
  track = make_track({{84, 0, 90}});  // ledger lines, a dot and a stem
  add_all();
  staff->make_stems();
  dc.clear();
  for (int c = 0; c < staff->column_count(); ++c)
    for (const auto& o : staff->column(c)) o->draw(dc);
  const Rect b = staff->objects_bounds();
  for (const DrawOp& op : dc.ops) {
    if (op.kind != DrawOp::Line) continue;  // lines: stems and ledger lines
    EXPECT_GE(op.x, b.left);
    EXPECT_LE(std::max(op.x, op.x2), b.right);
    EXPECT_GE(std::min(op.y, op.y2) + staff->window_dy(), b.top);
    EXPECT_LE(std::max(op.y, op.y2) + staff->window_dy(), b.bottom);
  }
}

TEST_F(DrawingTest, NoteAtPointUsesTheHitRectangleInWindowCoordinates) {
  make_staff();
  track = make_track({{71, 0, 120}});
  add_all();
  const Note* n = notes()[0];
  const int centre = n->y + H / 2 + staff->window_dy();
  EXPECT_EQ(staff->note_at(n->x + 1, centre), n);
  EXPECT_EQ(staff->note_at(n->x + 1, centre + H / 12), n);
  EXPECT_EQ(staff->note_at(n->x + 1, centre + H / 12 + 1), nullptr);
  EXPECT_EQ(staff->note_at(n->x - 1, centre), nullptr);
}

}  // namespace
}  // namespace morvane::notation
