// The track sheet's cell texts and column positions.
#include <gtest/gtest.h>

#include <algorithm>

#include "views/tests/sheet_fixture.h"

namespace morvane::views::testing {
namespace {

// Checks the text of each cell and the geometry that has to hold it. cell_text turns a stored
// setting into a string padded with blanks; sheet_layout measures such strings with a width
// function and places the columns; column_at and row_at map a click back to a cell. The texts and
// the measured widths must agree, or a value would outgrow its column.
TEST(SheetCells, ShowEachSettingInItsFormat) {
  song::Song song;
  song::TrkInfo& t = song.trkinfo[4];
  song::set_text_field(t.name, "Bass");
  t.status = song::STATUS_MUTE;
  t.mode = song::MODE_LOOP;
  t.port = 2;
  t.chan = 0;
  t.pitch = -12;
  t.bank = 1;
  t.patch = 128;
  t.volume = 0;
  t.pan = 0;
  song.solo_track = 5;
  const std::vector<std::pair<int, std::string>> cases = {
      {COL_NUMBER, " 5 "},    {COL_NAME, "Bass                 "},
      {COL_SOLO, "+"},        {COL_STATUS, "Mute   "},
      {COL_MODE, "Loop  "},   {COL_PORT, "3  "},
      {COL_CHAN, "---"},      {COL_PITCH, "-12 "},
      {COL_BANK, "0  "},      {COL_PATCH, "127"},
      {COL_VOL, "---"},       {COL_PAN, "-64"},
      {COL_EVENTS, "0      "}};
  // Stored values are shifted for display: port 2 reads 3, bank 1 reads 0 and patch 128 reads 127.
  // Channel 0 and volume 0 read as dashes, but pan 0 reads -64.
  for (const auto& [column, text] : cases) EXPECT_EQ(cell_text(song, 4, column), text) << column;
  EXPECT_EQ(cell_text(song, 3, COL_SOLO), " ");
}

TEST(SheetCells, EventsCountLeavesOutTheEndRecord) {
  song::Song song;
  morvane::testing::set_track_events(song, 0, {song::make_event(0x90, 0, 60, 100)}, 480);
  // One note-on was added and the cell reads 1, so the record that closes the track is not
  // counted.
  EXPECT_EQ(cell_text(song, 0, COL_EVENTS), "1      ");
}

TEST(SheetCells, DamagedStatusAndModeShowNoName) {
  song::Song song;
  song.trkinfo[0].status = 9;
  song.trkinfo[0].mode = -1;
  // A value outside the known names gives blanks of the usual width, seven for status and six for
  // mode.
  EXPECT_EQ(cell_text(song, 0, COL_STATUS), "       ");
  EXPECT_EQ(cell_text(song, 0, COL_MODE), "      ");
}

TEST(SheetLayout, ColumnsFromSoloHoldTheirWidestText) {
  const SheetLayout l = fixed_layout();
  EXPECT_EQ(l.x[COL_NAME], 24);
  EXPECT_EQ(l.x[COL_INSTRUMENT], 200);
  EXPECT_EQ(l.x[COL_SOLO], 376);
  EXPECT_EQ(l.x[COL_STATUS], 376 + 40);          // "Solo "
  EXPECT_EQ(l.x[COL_MODE], 376 + 40 + 56);       // "Status ", "Play "
  EXPECT_EQ(l.x[COL_PORT], 376 + 40 + 56 + 56);  // "Linear "
  // Solo to Pan take 54 characters of 8 pixels, so Events starts at 376 + 432 = 808.
  EXPECT_EQ(l.x[COL_EVENTS], 376 + 8 * (5 + 7 + 7 + 5 + 5 + 6 + 5 + 6 + 4 + 4));
  // A cell is one pixel narrower than its column: 24 - 1 = 23 here.
  EXPECT_EQ(l.cell_width(COL_NUMBER), 23);
  EXPECT_EQ(l.cell_width(COL_NAME), 175);
  EXPECT_EQ(l.cell_width(COL_MODE), 55);
  EXPECT_EQ(l.text_y(0), 16 + 8 + 1);
}

// In a proportional face digits are wider than most letters: "100" outgrows "Vol".
TEST(SheetLayout, ProportionalTextsFitTheirCellsAndHeaders) {
  const auto width = [](std::string_view t) {
    int w = 0;
    for (char ch : t) w += ch >= '0' && ch <= '9' ? 7 : ch == ' ' || ch == 'l' ? 3 : 6;
    return w;
  };
  const SheetLayout l = sheet_layout(6, 15, width);
  // Three digits and a blank make 3 * 7 + 3 = 24 pixels, while "Vol" needs just 15.
  EXPECT_EQ(l.width[COL_VOL], width("100 "));
  for (int c = COL_SOLO; c < SHEET_COLUMNS; ++c) {
    EXPECT_EQ(l.x[c + 1], l.x[c] + l.width[c]) << c;
    EXPECT_GE(l.cell_width(c), width(SHEET_HEADERS[c])) << c;
    // Every text but its padding blanks fits with room to spare.
    for (const std::string& text : column_texts(c))
      EXPECT_GT(l.cell_width(c), width(text.substr(0, text.find_last_not_of(' ') + 1))) << text;
    // A column owns its first pixel up to the one before its neighbour's start, so no click
    // between them is lost or claimed twice.
    EXPECT_EQ(l.column_at(l.x[c]), c);
    EXPECT_EQ(l.column_at(l.x[c] + l.width[c] - 1), c);
  }
  // The width checks above are worth only as much as column_texts, so values the sheet can show
  // must be in its lists.
  const std::vector<std::pair<int, std::string>> shown = {
      {COL_VOL, "100"}, {COL_VOL, "127"},    {COL_VOL, "---"},     {COL_PAN, "-64"},
      {COL_PAN, "64 "}, {COL_PITCH, "-127"}, {COL_MODE, "Linear"}, {COL_STATUS, "Play   "}};
  for (const auto& [column, text] : shown) {
    const std::vector<std::string> texts = column_texts(column);
    EXPECT_NE(std::ranges::find(texts, text), texts.end()) << text;
  }
}

TEST(SheetLayout, ClicksChooseColumnsAndRows) {
  const SheetLayout l = fixed_layout();
  EXPECT_EQ(l.column_at(24), COL_NAME);
  EXPECT_EQ(l.column_at(24 * 8 - 1), COL_NAME);
  EXPECT_EQ(l.column_at(24 * 8), std::nullopt);  // between Name and Instrument
  EXPECT_EQ(l.column_at(25 * 8), COL_INSTRUMENT);
  EXPECT_EQ(l.column_at(l.x[COL_PAN]), COL_PAN);
  EXPECT_EQ(l.column_at(l.x[COL_EVENTS]), std::nullopt);
  EXPECT_EQ(l.column_at(5), std::nullopt);
  // A click above the first row's text, which starts at 25, still counts as row 0.
  EXPECT_EQ(l.row_at(0), 0);
  EXPECT_EQ(l.row_at(l.text_y(3)), 3);
}

TEST(SheetLayout, VisibleRowsAreClampedTo64) {
  const SheetLayout l = fixed_layout();
  EXPECT_EQ(l.visible_rows(0), 0);
  EXPECT_EQ(l.visible_rows(client_height(10)), 10);
  // client_height gives the smallest height that shows its rows, so one pixel less loses the
  // tenth.
  EXPECT_EQ(l.visible_rows(client_height(10) - 1), 9);
  EXPECT_EQ(l.visible_rows(100000), 64);
}

}  // namespace
}  // namespace morvane::views::testing
