// Slide, length, rechannel, retrograde, transpose and remap.
#include "commands/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
  int shift = 0;  // the product is mantissa * x * 2^shift

  explicit Factor(float f) {
    if (!(f > 0.0f)) return;
    int e = 0;
    const float fraction = std::frexp(f, &e);
    mantissa = static_cast<uint64_t>(std::ldexp(fraction, 24));
    shift = e - 24;
  }
  // trunc(x * f), held to the largest time.
  uint32_t scale(uint32_t x) const {
    const uint64_t p = mantissa * x;
    if (shift <= 0)
      return static_cast<uint32_t>(std::min<uint64_t>(p >> std::min(-shift, 63), 0xFFFFFFFF));
    if (shift >= 32 || p > (uint64_t{0xFFFFFFFF} >> shift)) return p ? 0xFFFFFFFF : 0;
    return static_cast<uint32_t>(p << shift);
  }
};

uint32_t add_times(uint32_t a, uint32_t b) {
  return b > 0xFFFFFFFF - a ? 0xFFFFFFFF : a + b;
}

void begin_command(CommandContext& ctx, std::string_view label) {
  take_snapshot(ctx, label);
  song::mark_modified(ctx.song);
}

// Bounds that Retrograde mirrors in when no region is marked: the whole song up to the last
// tick of the longest selected track.
uint32_t song_last_tick(Song& song) {
  uint32_t end = 0;
  for (int t = 0; t < song::NUM_TRACKS; ++t)
    if (selected(song, t)) end = std::max(end, song.patinfo[t].end_record()->time);
  return end ? end - 1 : 0;
}

bool is_key_after_touch(const Event& e) {
  return e.kind() == 0xA0;
}

// A note-on with a velocity or a key after touch whose pitch would leave 0-127.
inline bool leaves_range(const Event& e, int amount) {
  const bool pitched = (e.kind() == 0x90 && e.data2 > 0) || e.kind() == 0xA0;
  return pitched & (static_cast<unsigned>(e.data1 + amount) > 127);
}

// leaves_range over a whole track, each record read as one 64-bit word and tested without
// branches, so that the compiler takes several records at a time.
bool any_leaves_range(const song::PatInfo& p, int amount) {
  const uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(amount));
  uint64_t out = 0;
  const Event* const end = p.end_record();
  for (const Event* e = p.begaddr(); e < end; ++e) {
    uint64_t w;
    std::memcpy(&w, e, sizeof w);
    const uint64_t kind = w & 0xF0;
    const uint64_t note = ((kind ^ 0x90) - 1) >> 63;  // 1 when the kind is 0x90
    const uint64_t key_touch = ((kind ^ 0xA0) - 1) >> 63;
    const uint64_t velocity = (0 - ((w >> 48) & 0xFF)) >> 63;  // 1 when data2 is not 0
    const uint64_t pitched = (note & velocity) | key_touch;
    out |= (0 - pitched) & ((((w >> 40) & 0xFF) + a) >> 7);  // pitch + amount outside 0-127
  }
  return out != 0;
}

// The message that refuses the transpose, or 0: with a rise only a pitch above 127 can
// refuse it, with a fall only one below 0. With nothing marked and no filter the check is a
// plain pass.
int transposed_out_of_range(Song& song, const song::EventFilter& filter, int amount) {
  const bool everything = song.regions.region_count == 0 && filter.passes_everything();
  bool out = false;
  for (int t = 0; t < song::NUM_TRACKS && !out; ++t) {
    if (!selected(song, t)) continue;
    if (everything) {
      out = any_leaves_range(song.patinfo[t], amount);
      continue;
    }
    walk_qualifying(song, filter, t, [&](Event* e) { out |= leaves_range(*e, amount); });
  }
  if (!out) return 0;
  return amount > 0 ? MSG_TOO_HIGH : MSG_TOO_LOW;
}

inline void add_to_pitch(Event& e, uint8_t amount) {
  e.data1 = static_cast<uint8_t>(e.data1 + amount);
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
  for_each_selected(song, filter, true, [&](Event* e) {
    if (e->is_note_off()) return;
    const uint32_t old = e->time;
    e->time = time_scale.scale(old);
    if (!e->is_note_on()) return;
    if (Event* off = note_off_of(e)) {
      off->time = add_times(e->time, duration_scale.scale(off->time - old));
      mark_processed(off);
    }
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

int transpose(Song& song, const song::EventFilter& filter, int amount) {
  if (const int message = transposed_out_of_range(song, filter, amount)) {
    ShowMessage(*song.host, message);
    return 0;
  }
  // A note-off right after its note is the one the search finds first; it needs no mark, and
  // the walk steps over it.
  const auto step = static_cast<uint8_t>(amount);
  for_each_selected(song, filter, false, [step](Event* e) {
    if (is_key_after_touch(*e)) add_to_pitch(*e, step);
    if (!e->is_note_on()) return false;
    const bool next = ends_note(*e, e[1]);
    if (Event* off = next ? e + 1 : note_off_of(e)) {
      add_to_pitch(*off, step);
      if (!next) mark_processed(off);
    }
    add_to_pitch(*e, step);
    return next;
  });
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
