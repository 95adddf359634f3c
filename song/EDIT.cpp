// The event store operations.
#include "song/EDIT.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "song/CONDUCT.h"
#include "song/messages.h"
#include "song/time_sort.h"

namespace morvane::song {

namespace {

std::unique_ptr<Event[]> allocate_events(uint32_t count) {
  return std::unique_ptr<Event[]>(new (std::nothrow) Event[count]);
}

bool is_note_off_of(const Event& off, const Event& on) {
  return !off.is_marked() && off.is_note_off() && off.data1 == on.data1 &&
         off.channel() == on.channel();
}

// Marks a record and, for a note-on, its note-off; returns how many records it marked.
uint32_t mark_with_partner(Event* e) {
  uint32_t marked = 0;
  if (e->is_note_on()) {
    if (Event* off = find_note_off(e)) {
      off->status &= 0x7F;
      ++marked;
    }
  }
  e->status &= 0x7F;
  return marked + 1;
}

// Marks every event of the array, from begin to DATA_END, that inside_window says to drop,
// unless it is a note-off (those go with their note-on). Returns the number marked.
template <class Drop>
uint32_t mark_for_punch(Event* begin, Drop drop) {
  uint32_t marked = 0;
  for (Event* e = begin; !e->is_end(); ++e) {
    if (e->is_marked() || e->is_note_off() || !drop(*e)) continue;
    marked += mark_with_partner(e);
  }
  return marked;
}

// The first record in [begin, end) whose time is not before time, found by doubling steps from
// begin and then halving, so a short run costs a few probes and a long one a logarithm.
const Event* first_not_before(const Event* begin, const Event* end, uint32_t time) {
  size_t step = 1;
  const Event* low = begin;
  while (low + step < end && low[step - 1].time < time) {
    low += step;
    step *= 2;
  }
  const Event* high = std::min(low + step, end);
  return std::lower_bound(low, high, time, [](const Event& e, uint32_t t) { return e.time < t; });
}

void release_sysex_of(Song& song, const Event* begin, const Event* end) {
  for (const Event* e = begin; e != end; ++e)
    if (e->is_sysex()) song.sysex.release(e->sysex_ref());
}

}  // namespace

const Event* next_event(const Event* e) {
  return e + 1;
}

const Event* event_or_null(const Event* e) {
  return e && !e->is_end() ? e : nullptr;
}

Event* next_note_on(Event* e) {
  for (; !e->is_end(); ++e)
    if (e->is_note_on()) return e;
  return nullptr;
}

Event* find_note_off(Event* e) {
  for (Event* f = e + 1; !f->is_end(); ++f)
    if (is_note_off_of(*f, *e)) return f;
  return nullptr;
}

const Event* find_note_off(const Event* e) {
  return find_note_off(const_cast<Event*>(e));
}

uint32_t note_duration(const Event* e) {
  uint32_t level = 0;
  for (const Event* f = e + 1; !f->is_end(); ++f) {
    if (f->status == e->status && f->data1 == e->data1 && f->data2 > 0) {
      ++level;
    } else if (is_note_off_of(*f, *e)) {
      if (level == 0) return f->time - e->time;
      --level;
    }
  }
  return NO_NOTE_OFF;
}

std::unique_ptr<Event[]> merge_events(const Song& song, int track, std::span<const Event> list) {
  const PatInfo& p = song.patinfo[track];
  auto out = allocate_events(p.num_events + static_cast<uint32_t>(list.size()));
  if (!out) return nullptr;
  const Event* a = p.begaddr();
  const Event* a_end = p.end_record();
  const Event* b = list.data();
  Event* o = out.get();
  // The list is short beside the track as a rule: copy the track's runs between list records
  // whole, finding each run's end by a galloping search.
  for (; !b->is_end() && a != a_end; ++b) {
    const Event* run_end = first_not_before(a, a_end, b->time);
    o = std::copy(a, run_end, o);
    a = run_end;
    *o++ = *b;
  }
  // One side has reached its DATA_END: the rest of the other, its DATA_END included.
  const Event* rest = a == a_end ? b : a;
  const Event* rest_end = a == a_end ? b : a_end;
  while (!rest_end->is_end()) ++rest_end;
  std::copy(rest, rest_end + 1, o);
  return out;
}

void replace_track_array(Song& song, int track, std::unique_ptr<Event[]> block,
                         uint32_t num_events) {
  PatInfo& p = song.patinfo[track];
  p.block = std::move(block);
  p.num_events = num_events;
  ++p.generation;
}

int insert_event(Song& song, int track, Event record, uint32_t duration) {
  mark_modified(song);
  PatInfo& p = song.patinfo[track];
  Event list[3];
  uint32_t added;
  if (record.kind() == 0x90 && record.data2 > 0) {
    list[0] = record;
    list[1] = record;
    list[1].time = record.time + duration;
    list[1].data2 = 0;
    list[2] = end_event();
    added = 2;
  } else {
    list[0] = record;
    list[1] = end_event();
    added = 1;
  }
  if (p.num_events + added > EVENT_LIMIT) {
    ShowMessage(*song.host, MSG_TOO_MANY_EVENTS);
    return 0;
  }
  auto merged = merge_events(song, track, std::span<const Event>(list, added + 1));
  if (!merged) {
    ShowOutOfMemory(*song.host);
    return 0;
  }
  replace_track_array(song, track, std::move(merged), p.num_events + added);
  update_end_time(song, track);
  return 1;
}

void delete_event(Song& song, int track, Event* e) {
  mark_modified(song);
  if (!e || e->is_end()) return;
  if (e->is_sysex()) {
    song.sysex.release(e->sysex_ref());
    e->set_sysex_ref(0);
  }
  PatInfo& p = song.patinfo[track];
  if (e->is_note_on()) {
    if (Event* off = find_note_off(e)) delete_event(song, track, off);
  }
  Event* end = p.end_record();
  std::memmove(e, e + 1, (end - e) * sizeof(Event));
  --p.num_events;
  ++p.generation;
}

namespace {

// Copies every record of the track whose status is not 0 into a new array and installs it.
int compact_zeroed(Song& song, int track) {
  PatInfo& p = song.patinfo[track];
  auto out = allocate_events(p.num_events);
  if (!out) {
    ShowOutOfMemory(*song.host);
    return 0;
  }
  uint32_t n = 0;
  for (uint32_t i = 0; i < p.num_events; ++i)
    if (p.block[i].status != 0) out[n++] = p.block[i];
  replace_track_array(song, track, std::move(out), n);
  return 1;
}

template <class Matches>
int delete_in_range(Song& song, int track, uint32_t from, uint32_t to, Matches matches) {
  mark_modified(song);
  Event* e = song.patinfo[track].begaddr();
  while (!e->is_end() && e->time < from) ++e;
  for (; !e->is_end() && e->time <= to; ++e) {
    if (!matches(*e)) continue;
    if (e->is_sysex()) song.sysex.release(e->sysex_ref());
    e->status = 0;
  }
  return compact_zeroed(song, track);
}

}  // namespace

int delete_kind_in_range(Song& song, uint8_t kind, uint8_t channel, int track, uint32_t from,
                         uint32_t to) {
  return delete_in_range(song, track, from, to, [&](const Event& e) {
    return !e.is_marked() && (e.status >> 4) == (kind & 0x0F) && e.channel() == channel;
  });
}

int delete_controller_in_range(Song& song, uint8_t controller, uint8_t channel, int track,
                               uint32_t from, uint32_t to) {
  return delete_in_range(song, track, from, to, [&](const Event& e) {
    return e.status == (0xB0 | channel) && e.data1 == controller;
  });
}

std::unique_ptr<Event[]> merge_punch(Song& song, int track, std::span<Event> take, uint32_t start,
                                     uint32_t end, uint32_t& kept_count) {
  PatInfo& p = song.patinfo[track];
  const auto inside = [&](const Event& e) { return e.time >= start && e.time <= end; };
  const uint32_t track_marked = mark_for_punch(p.begaddr(), inside);
  const uint32_t take_marked =
      mark_for_punch(take.data(), [&](const Event& e) { return !inside(e); });
  const uint32_t track_kept = p.num_events - track_marked;
  const uint32_t take_kept = static_cast<uint32_t>(take.size()) - take_marked;
  kept_count = track_kept + take_kept - 1;

  auto out = allocate_events(kept_count);
  if (out) {
    const Event* a = p.begaddr();
    const Event* b = take.data();
    Event* o = out.get();
    const auto skip_marked = [](const Event*& x) {
      while (x->is_marked()) ++x;
    };
    skip_marked(a);
    skip_marked(b);
    while (!a->is_end() && !b->is_end()) {
      *o++ = b->time <= a->time ? *b++ : *a++;
      skip_marked(a);
      skip_marked(b);
    }
    for (const Event* rest = a->is_end() ? b : a;; ++rest) {
      if (rest->is_marked()) continue;
      *o++ = *rest;
      if (rest->is_end()) break;
    }
  }
  // Marked sysex events are dropped with their chains; everything else stays as it was.
  for (Event* e = p.begaddr(); !e->is_end(); ++e)
    if (e->is_marked() && out && (e->status | 0x80) == SYSEX) song.sysex.release(e->sysex_ref());
  for (Event* e = take.data(); !e->is_end(); ++e)
    if (e->is_marked() && out && (e->status | 0x80) == SYSEX) song.sysex.release(e->sysex_ref());
  clear_marks(p.begaddr());
  clear_marks(take.data());
  return out;
}

void sort_track(Song& song, int track) {
  PatInfo& p = song.patinfo[track];
  if (p.num_events < 3) {
    update_end_time(song, track);
    return;
  }
  ++p.generation;
  Event* begin = p.begaddr();
  Event* last = p.end_record();
  // A DATA_END standing among the records moves after all of them, at the latest time.
  Event* stray = std::find_if(begin, last, [](const Event& e) { return e.is_end(); });
  if (stray != last) {
    uint32_t latest = 0;
    for (Event* e = begin; e != last; ++e) latest = std::max(latest, uint32_t{e->time});
    for (Event* e = stray; e != last; ++e)
      if (e->is_end()) e->time = latest;
    std::stable_partition(begin, last, [](const Event& e) { return !e.is_end(); });
    last = std::find_if(begin, last, [](const Event& e) { return e.is_end(); });
  }
  const auto earlier = [](const Event& a, const Event& b) { return a.time < b.time; };
  if (!std::is_sorted(begin, last, earlier) && !sort_by_time(begin, last)) {
    ShowOutOfMemory(*song.host);
    return;
  }
  // A note-off and a note-on of the same key at the same time: the note-on goes first. The
  // mask also catches 0xBn and 0xDn pairs, which the program has always swapped; sysex
  // records hold a chain reference in data2 and are left alone.
  for (Event* a = begin; a + 1 < last; ++a) {
    Event* b = a + 1;
    if (a->time == b->time && (a->status & 0x90) == 0x90 && a->status != SYSEX &&
        b->status == a->status && b->data1 == a->data1 && a->data2 == 0) {
      a->data2 = b->data2;
      b->data2 = 0;
      ++a;
    }
  }
  update_end_time(song, track);
}

void update_end_time(Song& song, int track) {
  PatInfo& p = song.patinfo[track];
  if (p.num_events <= 1) return;
  const uint32_t last_time = p.block[p.num_events - 2].time;
  Bbt pos = ticks_to_bbt(song, last_time);
  if (pos.beat != 1 || pos.tick != 0) pos = Bbt{pos.bar + 1, 1, 0};
  // A meter whose bar has no length (only a damaged song has one) gives no bar line to round
  // to: the track then ends at its last event, never before it.
  p.end_record()->time = std::max(bbt_to_ticks(song, pos), last_time);
}

uint32_t track_end_time(Song& song, int track) {
  const Event* last = song.patinfo[track].end_record();
  if (!last->is_end())
    ReportAssertion(*song.host,
                    "patinfo[trk].begaddr[patinfo[trk].num_events-1].status == DATA_END", "EDIT",
                    566);
  return last->time;
}

void clear_marks(Event* e) {
  for (;; ++e) {
    e->status |= 0x80;
    if (e->is_end()) return;
  }
}

void copy_event(Song& song, Event* destination, const Event& source) {
  *destination = source;
  if (source.is_sysex()) destination->set_sysex_ref(song.sysex.duplicate(source.sysex_ref()));
}

int split_by_channel(Song& song, std::span<const Event> source, int first_destination) {
  uint32_t counts[16] = {};
  const Event* end = source.data();
  while (!end->is_end()) ++end;
  for (const Event* e = source.data(); e != end; ++e) ++counts[e->is_sysex() ? 0 : e->channel()];
  int present = static_cast<int>(std::count_if(counts, counts + 16, [](uint32_t n) { return n; }));
  int d = first_destination;
  for (int c = 0; c < 16 && d < NUM_TRACKS; ++c) {  // never past the last track
    if (counts[c] == 0) continue;
    auto out = allocate_events(counts[c] + 1);
    if (!out) {
      ShowOutOfMemory(*song.host);
      return 0;
    }
    uint32_t n = 0;
    for (const Event* e = source.data(); e != end; ++e)
      if ((e->is_sysex() ? 0 : e->channel()) == c) out[n++] = *e;
    out[n++] = *end;
    PatInfo& p = song.patinfo[d];
    release_sysex_of(song, p.begaddr(), p.end_record());
    replace_track_array(song, d, std::move(out), n);
    char name[TRACK_NAME_BYTES];
    std::snprintf(name, sizeof name, "Channel %d", c + 1);
    set_text_field(song.trkinfo[d].name, name);
    sort_track(song, d);
    ++d;
    --present;
  }
  return present;
}

void clear_track(Song& song, int track) {
  mark_modified(song);
  PatInfo& p = song.patinfo[track];
  release_sysex_of(song, p.begaddr(), p.end_record());
  auto block = std::make_unique<Event[]>(1);
  block[0] = end_event();
  replace_track_array(song, track, std::move(block), 1);
  song.trkinfo[track].status = STATUS_PLAY;
  for (Le16& link : song.trkinfo[track].links) link = 0;
}

void reset_track(Song& song, int track) {
  clear_track(song, track);
  const int16_t selected = song.trkinfo[track].selected;
  song.trkinfo[track] = default_trkinfo(track);
  song.trkinfo[track].selected = selected;
}

int16_t interpolate_value(uint32_t start_time, uint32_t end_time, uint32_t time,
                          int16_t start_value, int16_t end_value) {
  if (end_time == start_time) return start_value;
  const uint32_t span = static_cast<uint32_t>(std::abs(end_value - start_value));
  const uint32_t quotient = ((time - start_time) * span) / (end_time - start_time);
  const int32_t result = end_value >= start_value ? start_value + static_cast<int32_t>(quotient)
                                                  : start_value - static_cast<int32_t>(quotient);
  return static_cast<int16_t>(result);
}

void mark_modified(Song& song) {
  mark_modified_only(song);
  if (song.engine) song.engine->MarkPositionDirty();
}

void clear_modified(Song& song) {
  clear_modified_only(song);
  if (song.engine) song.engine->MarkPositionDirty();
}

void mark_modified_only(Song& song) {
  song.song_modified = true;
}
void clear_modified_only(Song& song) {
  song.song_modified = false;
}

}  // namespace morvane::song
