// Page layout: the staffs of the page, automatic column ticks, measures per system, which
// notes go on which staff, and completing each system.
#include "notation/page_layout.h"

#include <algorithm>

#include "notation/note_values.h"
#include "song/CONDUCT.h"
#include "song/EDIT.h"

namespace morvane::notation {

namespace {

constexpr int STAFF_X = 4;

struct Meter {
  uint16_t num = 4, den = 4;
  bool operator==(const Meter&) const = default;
};

// The song's own meter is the starting value handed to the lookup. The bar is capped at 0xFFFF
// first, since plain truncation would turn a very late bar into an early one.
Meter meter_of_bar(const song::Song& song, uint32_t bar) {
  Meter m{song.seqinfo.beats, song.seqinfo.beat_unit};
  song::meter_at_bar(song, u16(std::min<uint32_t>(bar, 0xFFFF)), m.num, m.den);
  if (m.den == 0) m.den = 4;  // a damaged meter map must not divide by zero
  if (m.num == 0) m.num = 4;
  return m;
}

// Divides before it multiplies, so the result is a whole number of beats: 6/8 at r = 480 gives
// 1920 / 8 = 240, times 6 = 1440.
uint16_t measure_ticks(uint16_t r, Meter m) {
  return u16(u16(u16(4 * r) / m.den) * m.num);
}

const song::Event* track_begin(const song::Song& song, int track) {
  const song::PatInfo& p = song.patinfo[track];
  return p.num_events ? p.begaddr() : nullptr;
}

// The first event at or after tick (or the end record): the track is sorted by time, so a
// page far into a long track costs no walk from its start.
const song::Event* first_at(const song::Song& song, int track, uint32_t tick) {
  const song::PatInfo& p = song.patinfo[track];
  if (!p.num_events) return nullptr;
  return std::partition_point(p.begaddr(), p.end_record(),
                              [tick](const song::Event& e) { return e.time < tick; });
}

}  // namespace

// Finds the smallest gap between successive note-ons near the page start and turns it into a
// column length from four quarters down to a sixteenth of one.
uint32_t automatic_column_ticks(const song::Song& song, int track, uint32_t page_start) {
  const uint16_t r = song.resolution();
  uint32_t smallest = 0xFFFFFFFF;
  uint32_t previous = 0;
  for (const song::Event* e = first_at(song, track, page_start); e && !e->is_end(); ++e) {
    if (!e->is_note_on()) continue;
    // The search reaches 32 of the smallest gaps found so far, so it shortens as finer notes turn
    // up. The 64-bit product keeps a large gap from wrapping.
    if (smallest != 0xFFFFFFFF && e->time > page_start + uint64_t{32} * smallest) break;
    const uint32_t gap = e->time - previous;
    // Gaps up to r / 32 (15 ticks at r = 480) are passed over, so chord notes, even slightly
    // spread ones, do not force tiny columns.
    if (gap > r / 32u && gap < smallest) smallest = gap;
    previous = e->time;
  }
  const uint32_t g = smallest == 0xFFFFFFFF ? r / 2u : smallest;
  const uint16_t steps[] = {u16(4 * r), u16(2 * r), r, u16(r / 2), u16(r / 4), u16(r / 8)};
  // The 8 ticks of slack accept notes played a little early: at r = 480 a gap of 235 still gives
  // columns of 240, not 120.
  for (uint16_t ticks : steps)
    if (g + 8 >= ticks) return ticks;
  return r / 16u;
}

int pitch_at(const Staff& staff, const song::KeyTables& key, int y) {
  const int h = staff.h();
  const int middle = staff.y + h / 2;
  const int l = (middle - y) / std::max(1, h / 12);  // steps above the middle line
  // Rounds down for negative l too, which keeps degree within 0-6. One step below the middle line,
  // l = -1 gives octave -1 and degree 6.
  const int octaves = l >= 0 ? l / 7 : -((-l + 6) / 7);
  const int degree = l - 7 * octaves;  // 0-6 however far the mouse is from the staff
  const auto& row = staff.typeCode() == FSTAFF_CLASS ? key.bass_degrees : key.treble_degrees;
  return staff.reference_pitch() + octaves * 12 + row[degree];
}

// A column is two note widths, so snapping adds half a column and rounds to the nearest one. With
// note width 8 and 120-tick columns, a point 20 pixels past the first column gives 120 ticks
// snapped and 150 unsnapped.
uint32_t tick_at(const Staff& staff, int x, bool snap) {
  const int column_width = std::max(1, 2 * staff.note_width());
  const int from_first = x - staff.area().left - staff.first_column_x();
  const int w = snap ? staff.note_width() : 0;
  // Points left of the grid give the staff's start; this also keeps a negative distance out of the
  // unsigned arithmetic below.
  if (from_first + w <= 0) return staff.start();
  const uint64_t offset = snap ? uint64_t((from_first + w) / column_width) * staff.column_ticks()
                               : uint64_t(staff.column_ticks()) * from_first / column_width;
  return static_cast<uint32_t>(std::min<uint64_t>(staff.start() + offset, 0xFFFFFFFF));
}

Page::Page(Host& host, Painter& dc, const song::Song& song, PageOptions options)
    : host_(host), song_(song), options_(options) {
  // Staffs come in pairs, so an odd count is rounded down: 5 becomes 4.
  options_.staff_count = std::clamp(options_.staff_count / 2 * 2, 2, 10);
  options_.track = std::clamp(options_.track, 0, song::NUM_TRACKS - 1);
  h_ = dc.font_height(Font::Music);
  const int m = dc.max_char_width(Font::Music);
  const int c = options_.caption_height;
  const uint16_t r = song.resolution();
  // A system is 4 cell heights tall. Treble is pushed before bass, so system k owns staffs 2k and
  // 2k + 1, the indexing the other methods rely on.
  for (int k = 0; k < systems(); ++k) {
    const int treble_y = (4 * k + 1) * h_ + c;
    auto treble = std::make_unique<gStaff>(host, dc, STAFF_X, treble_y, h_, m, r);
    // The areas meet without gap or overlap. With h = 36 and no caption, the first treble area
    // ends at 77, the bass runs from 78 to 143 and the next system starts at 144.
    treble->set_area({0, 4 * k * h_ + c, treble->right, 4 * k * h_ + c + 2 * h_ + h_ / 6 - 1});
    const int bass_y = (4 * k + 2) * h_ + c + h_ / 3;
    auto bass = std::make_unique<fStaff>(host, dc, STAFF_X, bass_y, h_, m, r);
    const int bass_top = (4 * k + 2) * h_ + c + h_ / 6;
    bass->set_area({0, bass_top, bass->right, bass_top + 2 * h_ - h_ / 6 - 1});
    staffs.push_back(std::move(treble));
    staffs.push_back(std::move(bass));
    const int line_y = (4 * k + 1) * h_ + c + h_ / 6;
    left_lines.push_back(std::make_unique<BarLine>(1, line_y, 2 * h_ + 1));
    right_lines.push_back(std::make_unique<BarLine>(options_.width - 1, line_y, 2 * h_ + 1));
  }
}

int Page::height() const {
  return options_.staff_count * h_ * 2 + options_.caption_height;
}

void Page::clear() {
  for (auto& s : staffs) s->clear();
  for (auto& line : left_lines) line->bar_number = 0;
  system_starts.clear();
  system_bars.clear();
  systems_laid_out = 0;
}

bool Page::shows_channel(const song::Event& e) const {
  return options_.displayed_channel == 0 || e.channel() + 1 == options_.displayed_channel;
}

// Starts at the beginning of the bar holding position, and each system begins where the previous
// one ended. Returns 0 as soon as a staff refuses its grid; systems finished before that remain
// drawable.
int Page::layout(Painter& dc, const song::KeyTables& key, uint32_t position,
                 const song::Event* current) {
  clear();
  laid_out_generation_ = song_.patinfo[options_.track].generation;
  const song::Bbt at = song::ticks_to_bbt(song_, position);
  page_start = song::bbt_to_ticks(song_, {at.bar, 1, 0});
  // page_start must be set by now, because the automatic choice scans the track from there.
  column_ticks = choose_column_ticks(at.bar);
  uint32_t start = page_start;
  for (int k = 0; k < systems(); ++k) {
    uint32_t end = 0;
    if (!set_up_system(dc, key, k, start, end)) return 0;
    system_starts.push_back(start);
    system_bars.push_back(song::ticks_to_bbt(song_, start).bar);
    fill_system(dc, k, end);
    complete_system(dc, k, current);
    ++systems_laid_out;
    start = end;
  }
  page_end = start - 1;
  return 1;
}

uint32_t Page::choose_column_ticks(uint32_t first_bar) const {
  const uint16_t r = song_.resolution();
  const Meter first = meter_of_bar(song_, first_bar);
  uint32_t ticks = options_.column_ticks_setting;
  if (ticks == 0) {
    ticks = automatic_column_ticks(song_, options_.track, page_start);
    // Columns that do not divide the measure would let its last notes fall off the grid.
    while (ticks > 1 && measure_ticks(r, first) % ticks) ticks /= 2;
  }
  // A column longer than the measure would leave it with none, so one beat is used instead: in 3/4
  // at r = 480, a setting of 1920 becomes 480.
  if (ticks == 0 || measure_ticks(r, first) / ticks == 0)
    ticks = std::max<uint32_t>(1, u16(4 * r) / first.den);
  return ticks;
}

// Both staffs get their meter before the columns are counted, since set_meter() places the first
// column and the room left depends on it. end is written only on success.
bool Page::set_up_system(Painter& dc, const song::KeyTables& key, int k, uint32_t start,
                         uint32_t& end) {
  const uint32_t bar = song::ticks_to_bbt(song_, start).bar;
  const Meter meter = meter_of_bar(song_, bar);
  const int per_measure = std::max<int>(1, measure_ticks(song_.resolution(), meter) / column_ticks);
  Staff& treble = *staffs[2 * k];
  for (int s = 2 * k; s < 2 * k + 2; ++s) {
    Staff& staff = *staffs[s];
    staff.set_resolution(song_.resolution());
    staff.set_limit_to_resolution(options_.limit_to_resolution);
    staff.set_key(key);
    staff.set_meter(dc, meter.num, meter.den);
  }
  const int fit = (options_.width - treble.first_column_x()) / std::max(1, 2 * treble.note_width());
  // The first measure goes in even when it is wider than the page. Further whole measures follow
  // while they fit and keep the meter, so a meter change begins a new system. With room for 48
  // columns, 16 per measure gives 3 measures.
  int columns = per_measure;
  uint32_t next_bar = bar + 1;
  // A wide page never makes a staff refuse: a system stops at the grid's 128 columns.
  while (columns + per_measure <= std::min(fit, MAX_COLUMNS) &&
         meter_of_bar(song_, next_bar) == meter) {
    columns += per_measure;
    ++next_bar;
  }
  for (int s = 2 * k; s < 2 * k + 2; ++s) {
    Staff& staff = *staffs[s];
    staff.set_column_ticks(column_ticks);
    staff.set_start(start);
    if (!staff.set_up_columns(columns, dc)) return false;
  }
  end = start + column_ticks * columns;
  return true;
}

void Page::add(Painter& dc, int system, const song::Event* e) {
  Staff& staff = *staffs[2 * system + ((e->data1 & 0x7F) >= 60 ? 0 : 1)];
  staff.add_note(dc, e);
}

// Notes starting in the system go on; note-offs in it whose note-on came before it bring
// that note in, tied from the left. Matches are kept aside: the song is never marked.
void Page::fill_system(Painter& dc, int system, uint32_t end) {
  const song::Event* base = track_begin(song_, options_.track);
  if (!base) return;
  const uint32_t start = system_starts[system];
  const song::Event* first = first_at(song_, options_.track, start);
  const song::Event* last = first;
  while (!last->is_end() && last->time < end) ++last;
  // Flags are indexed by distance from first, so they hold only while the track array stays
  // unchanged during this call.
  matched_.assign(last - first, 0);
  bool unmatched = false;
  for (const song::Event* e = first; e != last; ++e) {
    if (e->is_note_on() && shows_channel(*e)) {
      add(dc, system, e);
      const song::Event* off = song::find_note_off(e);
      if (off && off >= first && off < last) matched_[off - first] = 1;
    } else if (e->is_note_off() && !matched_[e - first]) {
      unmatched = true;
    }
  }
  // Without a leftover note-off, the backward searches are skipped.
  if (!unmatched) return;
  for (const song::Event* off = first; off != last; ++off) {
    if (!off->is_note_off() || matched_[off - first]) continue;
    // Stops at the nearest earlier note-on of the same channel and pitch, whether or not it is
    // added. Testing its time against start keeps out notes the first pass has already placed.
    for (const song::Event* e = off; e != base;) {
      --e;
      if (!e->is_note_on() || e->channel() != off->channel() || e->data1 != off->data1) continue;
      if (shows_channel(*e) && e->time < start) add(dc, system, e);
      break;
    }
  }
}

void Page::complete_system(Painter& dc, int system, const song::Event* current) {
  const uint32_t bar = system_bars[system];
  left_lines[system]->bar_number = static_cast<int>(bar);
  for (int s = 2 * system; s < 2 * system + 2; ++s) {
    Staff& staff = *staffs[s];
    staff.adjust_seconds();
    staff.make_stems();
    // The left line carries this bar's number, so numbering inside the system starts one higher.
    staff.fill_rests_and_bar_lines(dc, static_cast<int>(bar + 1));
    if (options_.beaming) staff.make_beams();
  }
  // Moves the closing line from the window edge, where the constructor put it, to the treble
  // staff's right end.
  right_lines[system]->x = staffs[2 * system]->right;
  right_lines[system]->right = right_lines[system]->x;
  if (!current) return;
  // Events are compared by address, so current must point into the track's present array; an equal
  // note elsewhere is not marked.
  for (int s = 2 * system; s < 2 * system + 2; ++s)
    staffs[s]->for_each_note([&](Note& note) { note.selected |= note.event == current; });
}

// Counts finished systems, so a layout that stopped early draws no half-built one.
void Page::draw(Painter& dc) const {
  for (int k = 0; k < systems_laid_out; ++k) {
    staffs[2 * k]->draw(dc);
    staffs[2 * k + 1]->draw(dc);
    left_lines[k]->draw(dc);
    right_lines[k]->draw(dc);
  }
}

}  // namespace morvane::notation
