// Cut, copy, paste, clear and delete between the song and the private clipboard.
#include "song/CUTPASTE.h"

#include <algorithm>
#include <new>

#include "song/CONDUCT.h"
#include "song/EDIT.h"
#include "song/messages.h"
#include "song/regions.h"
#include "song/undo.h"

namespace morvane::song {

namespace {

constexpr int MSG_MORE_THAN_ONE_REGION = 14;
constexpr int MSG_NOTHING_TO_PASTE = 47;
constexpr int MSG_NOTHING_COPIED = 68;

bool taken(const Song& song, const FilterTest& passes, const Event* e) {
  return in_regions(song, e->time) && passes(e);
}

void mark(Event* e) {
  e->status &= 0x7F;
}

// The end of the marked range moved up to the next bar line unless it is on one, minus its
// start. A range that runs to the end of time (Mark To End) ends instead at the last event
// copied, so that repeats of a paste follow one another.
uint32_t clip_length_of(const Song& song, const Clipboard& clip) {
  if (song.regions.region_count == 0) return 0;
  const uint32_t s = regions_start(song);
  uint32_t end = regions_end(song);
  if (end == 0xFFFFFFFF) {
    uint32_t last = 0;
    for (const ClipSlot& slot : clip.track_slots)
      for (const Event& e : slot.events) last = std::max(last, uint32_t{e.time});
    end = s + last;
  }
  Bbt pos = ticks_to_bbt(song, end);
  if (pos.beat != 1 || pos.tick != 0) pos = Bbt{pos.bar + 1, 1, 0};
  const uint32_t rounded = bbt_to_ticks(song, pos);
  return rounded < end ? end - s : rounded - s;
}

// The same note fix-up as sort_track: a note-off before a note-on of the same key at the same
// time trades velocities with it.
void fix_up_pairs(std::vector<Event>& v) {
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    Event& a = v[i];
    Event& b = v[i + 1];
    if (a.time == b.time && (a.status & 0x90) == 0x90 && a.status != SYSEX &&
        b.status == a.status && b.data1 == a.data1 && a.data2 == 0) {
      a.data2 = b.data2;
      b.data2 = 0;
      ++i;
    }
  }
}

uint32_t count_for_copy(Song& song, const FilterTest& filter, int t) {
  uint32_t n = 0;
  for (Event* e = song.patinfo[t].begaddr(); !e->is_end(); ++e) {
    if (!taken(song, filter, e)) continue;
    if (e->is_note_on()) {
      ++n;
      if (Event* off = find_note_off(e)) {
        mark(off);
        ++n;
      }
    } else if (!e->is_note_off()) {
      ++n;
    }
  }
  clear_marks(song.patinfo[t].begaddr());
  return n;
}

void put_clip_event(Song& song, ClipSlot& slot, Event e, uint32_t s) {
  e.status |= 0x80;
  e.time -= s;
  if (e.is_sysex()) {
    slot.sysex.push_back(song.sysex.bytes(e.sysex_ref()));
    e.set_sysex_ref(0);
  }
  slot.events.push_back(e);
}

int copy_track(Song& song, ClipSlot& slot, const EventFilter& f, int t, uint32_t s) {
  const FilterTest filter(song, f);
  const uint32_t n = count_for_copy(song, filter, t);
  try {
    slot.events.reserve(n);
    for (Event* e = song.patinfo[t].begaddr(); !e->is_end(); ++e) {
      if (!taken(song, filter, e)) continue;
      if (e->is_note_on()) {
        Event* off = find_note_off(e);
        put_clip_event(song, slot, *e, s);
        if (off) {
          mark(off);
          put_clip_event(song, slot, *off, s);
        }
      } else if (!e->is_note_off()) {
        put_clip_event(song, slot, *e, s);
      }
    }
  } catch (const std::bad_alloc&) {
    clear_marks(song.patinfo[t].begaddr());
    slot = ClipSlot{};
    ShowOutOfMemory(*song.host);
    return 0;
  }
  clear_marks(song.patinfo[t].begaddr());
  std::stable_sort(slot.events.begin(), slot.events.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  fix_up_pairs(slot.events);
  return 1;
}

// Marks what remove_marked drops: every taken event that is not a note-off, and the note-off
// of every taken note. Returns how many records stay.
uint32_t mark_for_removal(Song& song, const EventFilter& f, int t) {
  const FilterTest filter(song, f);
  PatInfo& p = song.patinfo[t];
  uint32_t marked = 0;
  for (Event* e = p.begaddr(); !e->is_end(); ++e) {
    if (!taken(song, filter, e) || e->is_note_off()) continue;
    if (e->is_note_on()) {
      if (Event* off = find_note_off(e)) {
        mark(off);
        ++marked;
      }
    }
    mark(e);
    ++marked;
  }
  return p.num_events - marked;
}

int remove_from_track(Song& song, const EventFilter& filter, int t, bool close_gap, uint32_t end,
                      uint32_t gap) {
  PatInfo& p = song.patinfo[t];
  const uint32_t kept = mark_for_removal(song, filter, t);
  auto out = std::unique_ptr<Event[]>(new (std::nothrow) Event[kept]);
  if (!out) {
    clear_marks(p.begaddr());
    ShowOutOfMemory(*song.host);
    return 0;
  }
  uint32_t n = 0;
  for (uint32_t i = 0; i < p.num_events; ++i) {
    Event e = p.block[i];
    if (e.is_marked()) {
      if ((e.status | 0x80) == SYSEX) song.sysex.release(e.sysex_ref());
      continue;
    }
    if (close_gap && e.time > end) e.time -= gap;
    out[n++] = e;
  }
  replace_track_array(song, t, std::move(out), n);
  // What the walk leaves inside a closed gap keeps its time while later events move back past
  // it, so the track is sorted again.
  if (close_gap)
    sort_track(song, t);
  else
    update_end_time(song, t);
  return 1;
}

// Builds the pasted track; sysex chains of the clipboard's records are built as they are laid
// down. Returns 0 when a chain cannot be had (those built are released).
class PasteWriter {
 public:
  PasteWriter(Song& song, const ClipSlot& slot, Event* out) : song_(song), slot_(slot), o_(out) {}
  void track(const Event& e, uint32_t shift = 0) {
    *o_ = e;
    o_->time += shift;
    ++o_;
  }
  void clip(const Event& e, uint32_t offset) {
    *o_ = e;
    o_->time += offset;
    if (e.is_sysex()) {
      const auto& data = slot_.sysex[next_sysex_++];
      const uint16_t ref = data.empty() ? 0 : song_.sysex.build_from(data);
      if (!data.empty() && ref == 0) ok_ = false;
      o_->set_sysex_ref(ref);
      built_.push_back(ref);
    }
    last_pasted_ = o_->time;
    ++o_;
  }
  // Each repeat lays the slot down from its first sysex record again.
  void start_repeat() { next_sysex_ = 0; }
  bool finish() {
    if (!ok_)
      for (uint16_t ref : built_) song_.sysex.release(ref);
    return ok_;
  }
  uint32_t last_pasted() const { return last_pasted_; }

 private:
  Song& song_;
  const ClipSlot& slot_;
  Event* o_;
  bool ok_ = true;
  size_t next_sysex_ = 0;
  uint32_t last_pasted_ = 0;
  std::vector<uint16_t> built_;
};

void paste_merging(const Event* a, const ClipSlot& slot, uint32_t at, uint32_t length,
                   uint32_t repeats, PasteWriter& w) {
  for (uint32_t j = 0; j < repeats; ++j) {
    const uint32_t offset = at + j * length;
    w.start_repeat();
    for (const Event& b : slot.events) {
      while (!a->is_end() && a->time <= b.time + offset) w.track(*a++);
      w.clip(b, offset);
    }
  }
  while (!a->is_end()) w.track(*a++);
  Event end = *a;
  end.time = std::max(uint32_t{end.time}, w.last_pasted());
  w.track(end);
}

void paste_inserting(Event* begin, const ClipSlot& slot, uint32_t at, uint32_t length,
                     uint32_t repeats, PasteWriter& w) {
  Event* a = begin;
  for (; !a->is_end() && a->time < at; ++a) {
    if (a->is_marked()) continue;
    w.track(*a);
    if (!a->is_note_on()) continue;
    if (Event* off = find_note_off(a)) {
      w.track(*off);
      mark(off);
    }
  }
  for (uint32_t j = 0; j < repeats; ++j) {
    w.start_repeat();
    for (const Event& b : slot.events) w.clip(b, at + j * length);
  }
  const uint32_t shift = repeats * length;
  for (;; ++a) {
    if (a->is_marked()) continue;
    w.track(*a, shift);
    if (a->is_end()) break;
  }
}

}  // namespace

bool Clipboard::clipboard_has_data() const {
  return std::any_of(track_slots.begin(), track_slots.end(),
                     [](const ClipSlot& s) { return !s.events.empty(); });
}

int copy_to_clipboard(Song& song, Clipboard& clip, const EventFilter& filter) {
  const uint32_t s = regions_start(song);
  for (int t = 0; t < NUM_TRACKS; ++t) {
    clip.track_slots[t] = ClipSlot{};
    if (!song.trkinfo[t].selected) continue;
    if (!copy_track(song, clip.track_slots[t], filter, t, s)) return 0;
  }
  clip.clip_length = clip_length_of(song, clip);
  if (!clip.clipboard_has_data()) ShowMessage(*song.host, MSG_NOTHING_COPIED);
  return 1;
}

// Closing the gap moves what follows the region back by the region's whole length, so the
// first tick after it lands on the region's first tick.
int remove_marked(Song& song, const EventFilter& filter, bool close_gap) {
  if (close_gap && song.regions.region_count > 1) {
    ShowMessage(*song.host, MSG_MORE_THAN_ONE_REGION);
    return 0;
  }
  mark_modified(song);
  const uint32_t end = first_region_end(song);
  const uint32_t gap = end - regions_start(song) + 1;
  for (int t = 0; t < NUM_TRACKS; ++t) {
    if (!song.trkinfo[t].selected) continue;
    if (!remove_from_track(song, filter, t, close_gap, end, gap)) return 0;
  }
  return 1;
}

namespace {

// Whether every pasted record and every record moved after them keeps a 32-bit time.
bool fits_in_time(const Song& song, const ClipSlot& slot, int t, uint32_t at, uint32_t length,
                  uint32_t repeats, bool merging) {
  const uint64_t last_pasted = at + uint64_t{length} * (repeats - 1) + slot.events.back().time;
  const uint64_t last_moved =
      merging ? 0 : song.patinfo[t].end_record()->time + uint64_t{length} * repeats;
  return last_pasted <= 0xFFFFFFFF && last_moved <= 0xFFFFFFFF;
}

int paste_slot(Song& song, const ClipSlot& slot, int t, uint32_t at, bool merge_flag,
               uint32_t length, uint32_t repeats) {
  PatInfo& p = song.patinfo[t];
  const uint64_t n = slot.events.size();
  const uint64_t total = p.num_events + n * repeats;
  const bool merging = merge_flag || track_end_time(song, t) <= at;
  if (!fits_in_time(song, slot, t, at, length, repeats, merging)) {
    song.host->beep();
    return 0;
  }
  if (total > EVENT_LIMIT) {
    ShowMessage(*song.host, MSG_TOO_MANY_EVENTS);
    return 0;
  }
  auto out = std::unique_ptr<Event[]>(new (std::nothrow) Event[total]);
  if (!out) {
    ShowOutOfMemory(*song.host);
    return 0;
  }
  PasteWriter w(song, slot, out.get());
  if (merging) {
    paste_merging(p.begaddr(), slot, at, length, repeats, w);
  } else {
    paste_inserting(p.begaddr(), slot, at, length, repeats, w);
    clear_marks(p.begaddr());
  }
  if (!w.finish()) {
    ShowOutOfMemory(*song.host);
    return 0;
  }
  replace_track_array(song, t, std::move(out), static_cast<uint32_t>(total));
  clear_marks(p.begaddr());
  sort_track(song, t);
  update_end_time(song, t);
  return 1;
}

int first_selected_track(const Song& song) {
  for (int t = 0; t < NUM_TRACKS; ++t)
    if (song.trkinfo[t].selected) return t;
  return song.cur_track;
}

// The track each clipboard slot goes to: slot c0 + k (c0 the first slot holding events) to
// the first selected track + k; -1 for an empty slot and for one past the last track.
std::array<int, NUM_TRACKS> paste_targets(const Song& song, const Clipboard& clip) {
  std::array<int, NUM_TRACKS> target;
  target.fill(-1);
  int c0 = 0;
  while (c0 < NUM_TRACKS && clip.track_slots[c0].events.empty()) ++c0;
  const int d = first_selected_track(song);
  for (int k = 0; c0 + k < NUM_TRACKS && d + k < NUM_TRACKS; ++k)
    if (!clip.track_slots[c0 + k].events.empty()) target[c0 + k] = d + k;
  return target;
}

void repaint_after_edit(Song& song) {
  post_notice(song.host, ViewNotice::refresh());
}

void snapshot(Song& song, UndoFile* undo, std::string_view label,
              const TrackSet& also_changed = {}) {
  if (undo) (void)undo->undo_snapshot(song, label, also_changed);
}

}  // namespace

int paste_clipboard(Song& song, const Clipboard& clip, uint32_t at, bool merge, uint32_t repeats) {
  WaitCursor wait(*song.host);
  mark_modified(song);
  if (!clip.clipboard_has_data()) {
    ShowMessage(*song.host, MSG_NOTHING_TO_PASTE);
    return 0;
  }
  if (repeats == 0) repeats = 1;
  const std::array<int, NUM_TRACKS> target = paste_targets(song, clip);
  for (int c = 0; c < NUM_TRACKS; ++c) {
    if (target[c] < 0) continue;
    if (!paste_slot(song, clip.track_slots[c], target[c], at, merge, clip.clip_length, repeats))
      return 0;
  }
  return 1;
}

int cut_command(Song& song, Clipboard& clip, const EventFilter& filter, UndoFile* undo) {
  snapshot(song, undo, "Cut");
  const int ok = copy_to_clipboard(song, clip, filter) && remove_marked(song, filter, false);
  repaint_after_edit(song);
  return ok;
}

int clear_command(Song& song, const EventFilter& filter, UndoFile* undo) {
  snapshot(song, undo, "Clear");
  const int ok = remove_marked(song, filter, false);
  repaint_after_edit(song);
  return ok;
}

int delete_command(Song& song, const EventFilter& filter, UndoFile* undo) {
  snapshot(song, undo, "Delete");
  const int ok = remove_marked(song, filter, true);
  if (ok) repaint_after_edit(song);
  return ok;
}

int paste_command(Song& song, const Clipboard& clip, uint32_t at, bool merge, uint32_t repeats,
                  UndoFile* undo) {
  // The paste can reach tracks past the selection, which the undo file must hold too.
  TrackSet targets;
  for (int t : paste_targets(song, clip))
    if (t >= 0) targets.set(t);
  snapshot(song, undo, "Paste", targets);
  const int ok = paste_clipboard(song, clip, at, merge, repeats);
  if (ok) repaint_after_edit(song);
  return ok;
}

}  // namespace morvane::song
