// Quantize, swing and humanize.
#include "commands/quantize.h"

#include <algorithm>

#include "commands/note_walk.h"

namespace morvane::commands {

namespace {

// The note-off of a note further on, found among those not yet moved, and marked as moved.
[[gnu::noinline]] Event* take_later_note_off(Event* on) {
  Event* off = note_off_of(on);
  if (off) mark_processed(off);
  return off;
}

// The note-off of a note; the one right after it is the common case and stays inline.
inline Event* take_note_off(Event* on) {
  return note_off_follows(on) ? on + 1 : take_later_note_off(on);
}

// What a note step returns to the walk: whether it took the note-off right after the note.
bool took_next(const Event* on, const Event* off) {
  return off == on + 1;
}

}  // namespace

Event* nested_note_off(Event* on) {
  uint32_t level = 0;
  for (Event* f = on + 1; !f->is_end(); ++f) {
    if (f->status == on->status && f->data1 == on->data1 && f->data2 > 0) {
      ++level;
    } else if (!f->is_marked() && f->is_note_off() && f->data1 == on->data1 &&
               f->channel() == on->channel()) {
      if (level == 0) return f;
      --level;
    }
  }
  return nullptr;
}

namespace {

// Division of 32-bit times by one grid through a precomputed reciprocal (exact for every
// 32-bit dividend), so a walk over a whole song divides once. A grid of one tick has no
// 64-bit reciprocal and divides by itself.
struct Grid {
  explicit Grid(uint32_t g) : g(g), reciprocal(~uint64_t{0} / g + 1) {}
  uint32_t quotient(uint32_t t) const {
    if (g == 1) [[unlikely]]
      return t;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(reciprocal) * t) >> 64);
  }
  uint32_t g;
  uint64_t reciprocal;
};

// Quantizing times to one grid at one strength, with what stays the same from note to note
// worked out once.
struct GridQuantizer {
  GridQuantizer(uint32_t g, uint32_t strength) : grid(g), half(g / 2), keep(100 - strength) {}
  uint32_t point(uint32_t t) const {
    const uint32_t g = grid.g, q = grid.quotient(t), rem = t - q * g;
    if (keep == 0) return rem <= half ? q * g : (q + 1) * g;
    if (rem <= half) return q * g + (rem * keep) / 100;
    return (q + 1) * g - ((g - rem) * keep) / 100;
  }
  Grid grid;
  uint32_t half, keep;
};

inline void quantize_note_on_grid(Event* on, Event* off, const GridQuantizer& quantizer,
                                  int method) {
  const uint32_t t = on->time;
  on->time = quantizer.point(t);
  if (!off) return;
  if (method == METHOD_NOTE_COHERENT) {
    off->time += on->time - t;
  } else if (method == METHOD_DURATION) {
    uint32_t end = quantizer.point(off->time);
    if (end <= on->time) end += quantizer.grid.g;
    off->time = end - 1;
  }
}

}  // namespace

uint32_t quantize_point(uint32_t t, uint32_t g, uint32_t s) {
  return GridQuantizer(g, s).point(t);
}

void quantize_note(Event* on, Event* off, uint32_t g, int method, uint32_t s) {
  if (g != 0) quantize_note_on_grid(on, off, GridQuantizer(g, s), method);
}

void quantize_notes(Song& song, const song::EventFilter& filter, uint32_t g, int method,
                    uint32_t strength) {
  if (g == 0) return;
  const GridQuantizer quantizer(g, strength);
  walk_selected_notes(song, filter, true, [quantizer, method](Event* on) {
    Event* off = take_note_off(on);
    quantize_note_on_grid(on, off, quantizer, method);
    return took_next(on, off);
  });
}

void swing_notes(Song& song, const song::EventFilter& filter, double x, uint32_t b) {
  const uint32_t quarter = b / 4;
  if (quarter == 0) return;
  const uint32_t d = b / 16;
  walk_selected_notes(song, filter, true, [&](Event* on) {
    Event* off = nested_note_off(on);
    const uint32_t duration = off ? off->time - on->time : 0;
    const uint32_t m = on->time % b;
    uint32_t moved = m;
    if (d < m && m < b - d) {
      // A beat that is not a multiple of 4 ticks has a short fifth "quarter" at its end;
      // it swings as the fourth, not a whole beat later.
      const uint32_t j = std::min<uint32_t>(m / quarter, 3);
      moved = static_cast<uint32_t>(j * (b / (4.0 - x)));
    }
    on->time = (on->time / b) * b + moved;
    if (!off) return false;
    off->time = on->time + duration;
    if (took_next(on, off)) return true;
    mark_processed(off);
    return false;
  });
}

void humanize_notes(Song& song, const song::EventFilter& filter, HumanizeRandom& random, uint16_t v,
                    uint16_t p, uint16_t d) {
  walk_selected_notes(song, filter, true, [&](Event* on) {
    if (v > 0) {
      const int32_t dv = static_cast<int32_t>((v * random.draw()) / 32768) - v / 2;
      const int32_t velocity = on->data2 + dv;
      on->data2 = static_cast<uint8_t>(velocity <= 1 ? 1 : velocity > 127 ? 127 : velocity);
    }
    Event* off = take_note_off(on);
    if (p > 0) {
      const uint32_t dp = (p * random.draw()) / 32768;
      on->time += dp;
      if (off) off->time += dp;
    }
    if (d > 0) {
      const uint32_t dd = (d * random.draw()) / 32768;
      if (off) off->time += dd;
    }
    return took_next(on, off);
  });
}

int Quantize(CommandContext& ctx) {
  const QuantizeSettings& q = ctx.state.quantize;
  if (!q.check(*ctx.song.host, ctx.song.resolution())) return 0;
  begin_command(ctx, "Quantize");
  quantize_notes(ctx.song, ctx.state.filter, q.grid_ticks(ctx.song.resolution()), q.method,
                 q.strength);
  post_refresh(ctx.song);
  return 1;
}

int Swing(CommandContext& ctx) {
  const SwingSettings& s = ctx.state.swing;
  if (!s.check(*ctx.song.host, ctx.song.resolution())) return 0;
  begin_command(ctx, "Swing");
  swing_notes(ctx.song, ctx.state.filter, s.percent / 100.0, s.beat_ticks(ctx.song.resolution()));
  post_refresh(ctx.song);
  return 1;
}

int Humanize(CommandContext& ctx) {
  const HumanizeSettings& h = ctx.state.humanize;
  if (!h.check(*ctx.song.host)) return 0;
  begin_command(ctx, "Humanize");
  humanize_notes(ctx.song, ctx.state.filter, ctx.state.random, h.velocity, h.position, h.duration);
  post_refresh(ctx.song);
  return 1;
}

}  // namespace morvane::commands
