// Slide, length, rechannel, retrograde, transpose and remap.
#include "commands/transforms.h"

#include <algorithm>
#include <cmath>

#include "commands/note_walk.h"
#include "song/CONDUCT.h"
#include "song/messages.h"

namespace morvane::commands {

namespace {

constexpr int MSG_TOO_HIGH = 1;
constexpr int MSG_SHIFT_BEFORE_START = 41;
constexpr int MSG_TOO_LOW = 116;

// Runs step over the qualifying events of every selected track (the walk clears the marks
// it set) and, for commands that move events in time, re-sorts the track.
template <class Step>
void for_each_selected(Song& song, const song::EventFilter& filter, bool sort, Step&& step) {
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    if (sort)
      walk_and_sort(song, filter, t, step);
    else
      walk_qualifying(song, filter, t, step);
  }
}

// A single-precision factor as an integer mantissa and a power of two, so that a 32-bit time
// times the factor is worked exactly (as extended precision gives it) in 64-bit integers.
struct Factor {
  uint64_t mantissa = 0;
  int shift = 0;        // the product is mantissa * x * 2^shift
  int right_shift = 0;  // -shift, held to 63, for the factors below 2^24

  explicit Factor(float f) {
    if (!(f > 0.0f)) return;
    int e = 0;
    const float fraction = std::frexp(f, &e);
    mantissa = static_cast<uint64_t>(std::ldexp(fraction, 24));
    shift = e - 24;
    right_shift = std::min(-shift, 63);
  }
  // trunc(x * f), held to the largest time.
  uint32_t scale(uint32_t x) const {
    const uint64_t p = mantissa * x;
    if (shift > 0) [[unlikely]] {
      if (shift >= 32 || p > (uint64_t{0xFFFFFFFF} >> shift)) return p ? 0xFFFFFFFF : 0;
      return static_cast<uint32_t>(p << shift);
    }
    return static_cast<uint32_t>(std::min<uint64_t>(p >> right_shift, 0xFFFFFFFF));
  }
};

uint32_t add_times(uint32_t a, uint32_t b) {
  return b > 0xFFFFFFFF - a ? 0xFFFFFFFF : a + b;
}

// Bounds that Retrograde mirrors in when no region is marked: the whole song up to the last
// tick of the longest selected track.
uint32_t song_last_tick(Song& song) {
  uint32_t end = 0;
  for (int t = 0; t < song::NUM_TRACKS; ++t)
    if (selected(song, t)) end = std::max(end, uint32_t{song.patinfo[t].end_record()->time});
  return end ? end - 1 : 0;
}

bool is_key_after_touch(const Event& e) {
  return e.kind() == 0xA0;
}

inline void add_to_pitch(Event& e, uint8_t amount) {
  e.data1 = static_cast<uint8_t>(e.data1 + amount);
}

// Whether an event is one transpose changes: a note-on with a velocity or key after touch,
// inside a marked region and passing the filter. Everything: no region and no filter, so every
// such event qualifies without a test.
template <bool Everything>
class TransposeTarget {
 public:
  TransposeTarget(Song& song, const song::EventFilter& filter)
      : regions_(song), all_times_(regions_.all_times()), passes_(song, filter) {}
  bool operator()(Event* e) {
    if (!e->is_note_on() && !is_key_after_touch(*e)) return false;
    return Everything || ((all_times_ || regions_.contains(e->time)) && passes_(e));
  }

 private:
  song::RegionCursor regions_;
  bool all_times_;
  song::FilterTest passes_;
};

// The pitches that stay within 0-127 when transposed by one amount, for every status: those
// of the statuses transpose changes run from low_ to low_ + span; every other status takes
// every value. So the common event, whatever it is, costs one comparison.
class PitchRoom {
 public:
  explicit PitchRoom(int amount) {
    const bool some_fit = std::abs(amount) <= 127;
    // With no room at all, low_ 128 puts every pitch of 0-127 past a span of 0.
    low_ = static_cast<uint8_t>(some_fit ? std::max(0, -amount) : 128);
    std::fill(std::begin(span_of_), std::end(span_of_), uint8_t{255});
    for (int s = 0x90; s < 0xB0; ++s)
      span_of_[s] = static_cast<uint8_t>(some_fit ? 127 - std::abs(amount) : 0);
  }
  bool has_room(const Event& e) const {
    return static_cast<uint8_t>(e.data1 - low_) <= span_of_[e.status];
  }

 private:
  uint8_t low_ = 0;
  uint8_t span_of_[256];
};

// Whether every pitch the track's transpose would change stays within 0-127; reads only, so a
// refusal touches nothing.
template <bool Everything>
bool transpose_fits(Song& song, const song::EventFilter& filter, int track, int amount) {
  TransposeTarget<Everything> target(song, filter);
  const PitchRoom room(amount);
  for (Event* e = song.patinfo[track].begaddr(); !e->is_end(); ++e)
    if (!room.has_room(*e) && target(e)) [[unlikely]]
      return false;
  return true;
}

// Transposes one track whose pitches are known to fit. A note-off right after its note is the
// one the search finds first; it needs no mark, and the walk steps over it.
template <bool Everything>
void transpose_track(Song& song, const song::EventFilter& filter, int track, uint8_t step) {
  TransposeTarget<Everything> target(song, filter);
  for (Event* e = song.patinfo[track].begaddr(); !e->is_end(); ++e) {
    if (e->is_marked()) {
      e->status |= 0x80;
      continue;
    }
    if (!target(e)) continue;
    if (e->is_note_on()) {
      if (ends_note(*e, e[1])) {
        add_to_pitch(e[1], step);
        add_to_pitch(*e, step);
        ++e;
        continue;
      }
      if (Event* off = note_off_of(e)) {
        add_to_pitch(*off, step);
        mark_processed(off);
      }
    }
    add_to_pitch(*e, step);
  }
}

uint8_t range_pitch(int p, int fl, int fh, int tl, int th) {
  if (fh == fl) return static_cast<uint8_t>(tl);
  if (th >= tl) return static_cast<uint8_t>(tl + ((p - fl) * (th - tl)) / (fh - fl));
  return static_cast<uint8_t>(tl - ((p - fl) * (tl - th)) / (fh - fl));
}

bool remap_source_matches(const Event& e, int source, uint8_t controller) {
  switch (source) {
    case REMAP_CONTROLLER:
      return e.kind() == 0xB0 && e.data1 == controller;
    case REMAP_AFTER_TOUCH:
      return e.kind() == 0xD0;
    default:
      return e.kind() == 0xE0;
  }
}

// The value the source event carries: a controller's value, the pressure, the bend's MSB.
uint8_t remap_value(const Event& e) {
  return e.kind() == 0xD0 ? e.data1 : e.data2;
}

}  // namespace

int32_t slide_amount(const Song& song, const SlideSettings& s) {
  uint16_t beats = song.seqinfo.beats, unit = song.seqinfo.beat_unit;
  const uint32_t bar =
      song.regions.region_count ? song::ticks_to_bbt(song, song::regions_start(song)).bar : 1;
  song::meter_at_bar(song, static_cast<uint16_t>(bar), beats, unit);
  const int32_t beat_ticks = unit ? static_cast<uint16_t>(song.resolution() * 4) / unit : 0;
  const int32_t amount = s.bars * beat_ticks * beats + s.beats * beat_ticks + s.ticks;
  return s.reverse ? -amount : amount;
}

int slide(Song& song, const song::EventFilter& filter, int32_t amount) {
  if (amount < 0) {
    const uint32_t magnitude = static_cast<uint32_t>(-static_cast<int64_t>(amount));
    for (int t = 0; t < song::NUM_TRACKS; ++t) {
      if (!selected(song, t)) continue;
      // The first event that moves: note-offs move only with their notes.
      const song::FilterTest passes(song, filter);
      for (Event* e = song.patinfo[t].begaddr(); !e->is_end(); ++e) {
        if (e->is_note_off() || !song::in_regions(song, e->time) || !passes(e)) continue;
        if (e->time < magnitude) {
          ShowMessage(*song.host, MSG_SHIFT_BEFORE_START);
          return 0;
        }
        break;
      }
    }
  }
  for_each_selected(song, filter, true, [&](Event* e) {
    if (e->is_note_off()) return;
    if (e->is_note_on()) {
      if (Event* off = note_off_of(e)) {
        off->time += static_cast<uint32_t>(amount);
        mark_processed(off);
      }
    }
    e->time += static_cast<uint32_t>(amount);
  });
  return 1;
}

void length(Song& song, const song::EventFilter& filter, float time_factor, float duration_factor) {
  const Factor time_scale(time_factor), duration_scale(duration_factor);
  // The step says with true that it took the note-off right after the note, which the walk
  // then passes over without a processed mark.
  for_each_selected(song, filter, true, [time_scale, duration_scale](Event* e) {
    const bool note_on = e->is_note_on();
    if (!note_on && e->is_note_off()) return false;
    const uint32_t old = e->time;
    e->time = time_scale.scale(old);
    if (!note_on) return false;
    Event* off = note_off_follows(e) ? e + 1 : note_off_of(e);
    if (!off) return false;
    off->time = add_times(e->time, duration_scale.scale(off->time - old));
    if (off == e + 1) return true;
    mark_processed(off);
    return false;
  });
}

// A note-off met on its own keeps its channel: changing it would leave its note hanging.
void rechannel(Song& song, const song::EventFilter& filter, uint8_t channel) {
  for_each_selected(song, filter, false, [&](Event* e) {
    if (e->status >= 0xF0 || e->is_note_off()) return;
    if (e->is_note_on()) {
      if (Event* off = note_off_of(e)) {
        off->status = static_cast<uint8_t>((off->status & 0xF0) | channel);
        mark_processed(off);
      }
    }
    e->status = static_cast<uint8_t>((e->status & 0xF0) | channel);
  });
}

void retrograde(Song& song, const song::EventFilter& filter) {
  const bool whole_song = song.regions.region_count == 0;
  const uint32_t last = whole_song ? song_last_tick(song) : 0;
  for_each_selected(song, filter, true, [&](Event* e) {
    if (!e->is_note_on()) return;
    const int64_t s = whole_song ? 0 : song::region_start_of(song, *e);
    const int64_t end = whole_song ? last : song::region_end_of(song, *e);
    const int64_t start = std::max<int64_t>(0, s + end - e->time);
    const uint32_t delta = static_cast<uint32_t>(start - e->time);
    if (Event* off = note_off_of(e)) {
      off->time += delta;
      mark_processed(off);
    }
    e->time = static_cast<uint32_t>(start);
  });
}

// Every pitch is checked as the walk reaches it, so each track is read once; a refusal takes
// back what was changed before it, and the song is as it was.
int transpose(Song& song, const song::EventFilter& filter, int amount) {
  const bool everything = song.regions.region_count == 0 && filter.passes_everything();
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    if (everything ? transpose_fits<true>(song, filter, t, amount)
                   : transpose_fits<false>(song, filter, t, amount))
      continue;
    ShowMessage(*song.host, amount > 0 ? MSG_TOO_HIGH : MSG_TOO_LOW);
    return 0;
  }
  const auto step = static_cast<uint8_t>(amount);
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    if (everything)
      transpose_track<true>(song, filter, t, step);
    else
      transpose_track<false>(song, filter, t, step);
  }
  return 1;
}

void transpose_range(Song& song, int fl, int fh, int tl, int th) {
  if (fl > fh) return;
  song::RegionCursor regions(song);
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    for (Event* e = song.patinfo[t].begaddr(); !e->is_end(); ++e) {
      if (e->is_marked()) {
        e->status |= 0x80;
        continue;
      }
      if (!e->is_note_on() || !regions.contains(e->time)) continue;
      if (e->data1 < fl || e->data1 > fh) continue;
      const uint8_t pitch = range_pitch(e->data1, fl, fh, tl, th);
      if (Event* off = note_off_of(e)) {
        off->data1 = pitch;
        mark_processed(off);
      }
      e->data1 = pitch;
    }
  }
}

void remap(Song& song, const song::EventFilter& filter, int source, int destination,
           uint8_t source_controller, uint8_t destination_controller) {
  if (source == destination && source != REMAP_CONTROLLER) return;
  for_each_selected(song, filter, false, [&](Event* e) {
    if (!remap_source_matches(*e, source, source_controller)) return;
    const uint8_t channel = e->channel();
    const uint8_t value = remap_value(*e);
    switch (destination) {
      case REMAP_CONTROLLER:
        *e = song::make_event(static_cast<uint8_t>(0xB0 | channel), e->time, destination_controller,
                              value);
        break;
      case REMAP_AFTER_TOUCH:
        *e = song::make_event(static_cast<uint8_t>(0xD0 | channel), e->time, value, 0);
        break;
      default:
        *e = song::make_event(static_cast<uint8_t>(0xE0 | channel), e->time, 0, value);
        break;
    }
  });
}

int Slide(CommandContext& ctx) {
  Song& song = ctx.song;
  if (!ctx.state.slide.check(*song.host, song.seqinfo.beats, song.seqinfo.beat_unit,
                             song.resolution()))
    return 0;
  const int32_t amount = slide_amount(song, ctx.state.slide);
  if (amount == 0) return 1;
  begin_command(ctx, "Slide");
  if (!slide(song, ctx.state.filter, amount)) return 0;
  post_refresh(song);
  return 1;
}

int Length(CommandContext& ctx) {
  const LengthSettings& l = ctx.state.length;
  if (!l.check(*ctx.song.host)) return 0;
  begin_command(ctx, "Length");
  length(ctx.song, ctx.state.filter, l.time / 100.0f, l.duration / 100.0f);
  post_refresh(ctx.song);
  return 1;
}

int Rechannel(CommandContext& ctx) {
  const RechannelSettings& r = ctx.state.rechannel;
  if (!r.check(*ctx.song.host)) return 0;
  begin_command(ctx, "Rechannel");
  rechannel(ctx.song, ctx.state.filter, static_cast<uint8_t>(r.channel - 1));
  post_refresh(ctx.song);
  return 1;
}

int Retrograde(CommandContext& ctx) {
  begin_command(ctx, "Retrograde");
  retrograde(ctx.song, ctx.state.filter);
  post_refresh(ctx.song);
  return 1;
}

int Transpose(CommandContext& ctx) {
  const TransposeSettings& s = ctx.state.transpose;
  if (!s.check(*ctx.song.host)) return 0;
  begin_command(ctx, "Transpose");
  if (s.use_range) {
    transpose_range(ctx.song, s.from_low, s.from_high, s.to_low, s.to_high);
  } else if (!transpose(ctx.song, ctx.state.filter, s.amount)) {
    return 0;
  }
  post_refresh(ctx.song);
  return 1;
}

int Remap(CommandContext& ctx) {
  const RemapSettings& r = ctx.state.remap;
  if (!r.check(*ctx.song.host)) return 0;
  begin_command(ctx, "Remap");
  remap(ctx.song, ctx.state.filter, r.source, r.destination, r.source_controller,
        r.destination_controller);
  post_refresh(ctx.song);
  return 1;
}

}  // namespace morvane::commands
