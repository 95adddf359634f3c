// Stable sorts of records by time. The merge takes the records in order into a work array,
// moves each one that comes a little late back into place there, and sets aside the few whose
// place lies far back; those are sorted and merged in. When too much is out of place for that
// to pay, the radix sort does the work.
#include "song/time_sort.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace morvane::song {

namespace {

// A record goes back into place in the work array when its place is at most this many
// records back; one whose place lies further back is set aside.
constexpr size_t INSERT_REACH = 16;
// The merge leaves the work to the radix sort when more than one record in ASIDE_SHARE would
// be set aside (or, told early, more than EARLY_ASIDE and a quarter of those taken so far),
// or when the records moved up to let others in would add up to more than MOVE_SHARE times
// the track.
constexpr size_t ASIDE_SHARE = 16;
constexpr size_t EARLY_ASIDE = 64;
constexpr size_t MOVE_SHARE = 4;
// A kept record that this many records have moved back past, one after another, was itself
// moved far later: it is set aside instead.
constexpr size_t POP_AFTER = 8;

template <class T>
std::unique_ptr<T[]> allocate(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// A least-significant-digit radix sort on 11-bit digits that skips the digits all records
// share; work holds as many records as [begin, end).
void radix_sort_by_time(Event* begin, Event* end, Event* work) {
  const size_t n = static_cast<size_t>(end - begin);
  Event* from = begin;
  Event* to = work;
  for (int shift = 0; shift < 32; shift += 11) {
    uint32_t counts[2048] = {};
    for (size_t i = 0; i < n; ++i) ++counts[(from[i].time >> shift) & 2047];
    if (counts[(from[0].time >> shift) & 2047] == n) continue;
    uint32_t sum = 0;
    for (uint32_t& c : counts) sum += std::exchange(c, sum);
    for (size_t i = 0; i < n; ++i) to[counts[(from[i].time >> shift) & 2047]++] = from[i];
    std::swap(from, to);
  }
  if (from != begin) std::copy(from, from + n, begin);
}

// A record set aside, with its place in the track as it was.
struct Aside {
  Event event;
  uint32_t index;
};

// The records of a track as the merge splits them: kept in time order, each with its place
// in the track as it was (records of one time stand in that order), and set aside.
struct Split {
  explicit Split(size_t n)
      : kept(allocate<Event>(n)),
        index(allocate<uint32_t>(n)),
        aside(allocate<Aside>(n / ASIDE_SHARE)) {}
  bool allocated() const { return kept && index && aside; }

  std::unique_ptr<Event[]> kept;
  std::unique_ptr<uint32_t[]> index;
  size_t kept_count = 0;
  std::unique_ptr<Aside[]> aside;
  size_t aside_count = 0;
};

// Takes the n records of in into split.kept in time order, stably. A record a little early
// moves back into place among the kept ones; one whose place lies beyond reach is set aside,
// and so is a kept record that many have moved back past (a record moved far later). False
// when too much is out of place (in is never changed).
bool split_in_order(const Event* in, size_t n, Split& split) {
  const size_t aside_limit = n / ASIDE_SHARE;
  size_t moves_left = MOVE_SHARE * n;
  Event* kept = split.kept.get();
  uint32_t* index = split.index.get();
  size_t w = 0;
  size_t passed = 0;  // records moved back past kept[w - 1]
  size_t i = 0;
  // A shuffled track is told early, by the share of the records so far that went aside.
  const auto set_aside = [&](const Event& e, size_t at) {
    if (split.aside_count == aside_limit || split.aside_count > EARLY_ASIDE + i / 4) return false;
    split.aside[split.aside_count++] = {e, static_cast<uint32_t>(at)};
    return true;
  };
  for (; i < n; ++i) {
    const Event r = in[i];
    if (w > 0 && kept[w - 1].time > r.time && passed >= POP_AFTER) {
      if (!set_aside(kept[w - 1], index[w - 1])) return false;
      --w;
      passed = 0;
    }
    if (w == 0 || kept[w - 1].time <= r.time) {
      kept[w] = r;
      index[w++] = static_cast<uint32_t>(i);
      passed = 0;
      continue;
    }
    // Later records move up one by one until r's place is found within reach.
    const size_t lowest = w - std::min(w, INSERT_REACH);
    size_t p = w;
    while (p > lowest && kept[p - 1].time > r.time) {
      kept[p] = kept[p - 1];
      index[p] = index[p - 1];
      --p;
    }
    if (p == 0 || kept[p - 1].time <= r.time) {
      const size_t moved = w - p;
      if (moved > moves_left) return false;
      moves_left -= moved;
      kept[p] = r;
      index[p] = static_cast<uint32_t>(i);
      ++w;
      ++passed;
      continue;
    }
    // Its place is further back: the kept records go back where they were.
    std::copy(kept + p + 1, kept + w + 1, kept + p);
    std::copy(index + p + 1, index + w + 1, index + p);
    if (!set_aside(r, i)) return false;
  }
  split.kept_count = w;
  return true;
}

bool before(uint32_t time_a, uint32_t index_a, uint32_t time_b, uint32_t index_b) {
  return time_a < time_b || (time_a == time_b && index_a < index_b);
}

// Writes the kept and the set-aside records to out by time and, within one time, by their
// place in the track as it was.
void merge_aside(Split& split, Event* out) {
  Aside* aside = split.aside.get();
  std::sort(aside, aside + split.aside_count, [](const Aside& a, const Aside& b) {
    return before(a.event.time, a.index, b.event.time, b.index);
  });
  const Event* kept = split.kept.get();
  const uint32_t* index = split.index.get();
  size_t from = 0;
  for (size_t j = 0; j < split.aside_count; ++j) {
    const Aside& x = aside[j];
    size_t low = from, high = split.kept_count;  // the first kept record after x
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      if (before(kept[mid].time, index[mid], x.event.time, x.index))
        low = mid + 1;
      else
        high = mid;
    }
    out = std::copy(kept + from, kept + low, out);
    from = low;
    *out++ = x.event;
  }
  std::copy(kept + from, kept + split.kept_count, out);
}

}  // namespace

int sort_by_time(Event* begin, Event* end) {
  const size_t n = static_cast<size_t>(end - begin);
  Split split(n);
  if (split.allocated() && split_in_order(begin, n, split)) {
    merge_aside(split, begin);
    return 1;
  }
  // The radix sort's work buffer is the merge's, or one of its own when that could not be had.
  auto own = split.kept ? nullptr : allocate<Event>(n);
  Event* work = split.kept ? split.kept.get() : own.get();
  if (!work) return 0;
  radix_sort_by_time(begin, end, work);
  return 1;
}

}  // namespace morvane::song
