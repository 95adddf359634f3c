// Slide, length, rechannel, retrograde, transpose and remap.
#include "commands/transforms.h"

#include <algorithm>
#include <cmath>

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
    walk_qualifying(song, filter, t, step);
    if (sort) song::sort_track(song, t);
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

// The message that refuses the transpose, or 0. With nothing marked and no filter the
// check is a plain pass for the lowest and highest pitch.
int transposed_out_of_range(Song& song, const song::EventFilter& filter, int amount) {
  const bool everything = song.regions.region_count == 0 && filter.passes_everything();
  int low = 255, high = -1;
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    if (everything) {
      const song::PatInfo& p = song.patinfo[t];
      for (uint32_t i = 0; i + 1 < p.num_events; ++i) {
        const Event& e = p.block[i];
        const bool pitched = (e.kind() == 0x90 && e.data2 > 0) || e.kind() == 0xA0;
        high = std::max(high, pitched ? int{e.data1} : -1);
        low = std::min(low, pitched ? int{e.data1} : 255);
      }
      continue;
    }
    walk_qualifying(song, filter, t, [&](Event* e) {
      if (!(e->is_note_on() || is_key_after_touch(*e))) return;
      high = std::max(high, int{e->data1});
      low = std::min(low, int{e->data1});
    });
  }
  if (high >= 0 && high + amount > 127) return MSG_TOO_HIGH;
  if (high >= 0 && low + amount < 0) return MSG_TOO_LOW;
  return 0;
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
  for_each_selected(song, filter, false, [&](Event* e) {
    if (!(e->is_note_on() || is_key_after_touch(*e))) return;
    if (e->is_note_on()) {
      if (Event* off = note_off_of(e)) {
        off->data1 = static_cast<uint8_t>(off->data1 + amount);
        mark_processed(off);
      }
    }
    e->data1 = static_cast<uint8_t>(e->data1 + amount);
  });
  return 1;
}

void transpose_range(Song& song, int fl, int fh, int tl, int th) {
  if (fl > fh) return;
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    for (Event* e = song.patinfo[t].begaddr(); !e->is_end(); ++e) {
      if (e->is_marked()) {
        e->status |= 0x80;
        continue;
      }
      if (!e->is_note_on() || !song::in_regions(song, e->time)) continue;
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
