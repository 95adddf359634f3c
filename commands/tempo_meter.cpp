// The Tempo, Meter and Meter Map dialogs' operations on the song.
#include "commands/tempo_meter.h"

#include <algorithm>
#include <cstdio>

#include "commands/command_context.h"
#include "song/CONDUCT.h"
#include "song/messages.h"

namespace morvane::commands {

namespace {

// Keeps three views of the song in step: the current values in seqinfo, the meter map, and the
// conductor's timed records. A change of meter goes to the conductor as two records at the bar's
// first tick and to the map as one entry. Scrolling the tempo, and deleting from or renewing the
// map, change the song without marking it modified; tempo_close and meter_map_ok do that when the
// dialog ends.
constexpr int MSG_MAP_FULL = 25;
constexpr int MSG_ERASE_TEMPO_MAP = 70;

bool tempo_in_range(const Song& song, int32_t v) {
  return v >= song.seqinfo.tempo_min && v <= song.seqinfo.tempo_max;
}

// The second record holds ticks per beat, so beat_unit must not be 0 here. A refused first record
// does not stop the second, and the message can show twice.
void insert_meter_records(Song& song, uint32_t t, uint16_t beats, uint16_t beat_unit) {
  if (!song::conductor_insert(song, t, song::METER_BEATS, beats))
    ShowMessage(*song.host, MSG_CONDUCTOR_FULL);
  if (!song::conductor_insert(song, t, song::BEAT_TICKS,
                              static_cast<uint16_t>(song::WHOLE_NOTE_TICKS / beat_unit)))
    ShowMessage(*song.host, MSG_CONDUCTOR_FULL);
}

// A beat unit of 0 counts as 1, which keeps the division for BEAT_TICKS defined.
uint16_t safe_unit(uint16_t beat_unit) {
  return beat_unit ? beat_unit : 1;
}

}  // namespace

int tempo_set(Song& song, int32_t v) {
  // The test runs on the 32-bit value before it is narrowed: 65656 would otherwise turn into 120.
  if (!tempo_in_range(song, v)) {
    song.host->beep();
    return 0;
  }
  song::set_tempo(song, static_cast<uint16_t>(v));
  song::set_initial_tempo(song, static_cast<uint16_t>(v));
  song::mark_modified_only(song);
  post_refresh(song);
  return 1;
}

// Line steps move by 1 and page steps by 10 from the current tempo; thumb is read for the two
// thumb codes alone. An unknown code returns before anything is written.
uint16_t tempo_scroll(Song& song, int code, int32_t thumb) {
  const int32_t tempo = song.seqinfo.tempo;
  int32_t v;
  switch (code) {
    case SCROLL_LINE_LEFT:
      v = tempo - 1;
      break;
    case SCROLL_LINE_RIGHT:
      v = tempo + 1;
      break;
    case SCROLL_PAGE_LEFT:
      v = tempo - 10;
      break;
    case SCROLL_PAGE_RIGHT:
      v = tempo + 10;
      break;
    case SCROLL_THUMB_POSITION:
    case SCROLL_THUMB_TRACK:
      v = thumb;
      break;
    case SCROLL_TOP:
      v = song.seqinfo.tempo_min;
      break;
    case SCROLL_BOTTOM:
      v = song.seqinfo.tempo_max;
      break;
    default:
      return song.seqinfo.tempo;
  }
  // A step past the range is dropped, not clamped: with a maximum of 250, a page right from 245
  // leaves 245.
  if (tempo_in_range(song, v)) song::set_tempo(song, static_cast<uint16_t>(v));
  song::set_initial_tempo(song, song.seqinfo.tempo);
  return song.seqinfo.tempo;
}

void tempo_close(Song& song, int32_t v) {
  if (tempo_in_range(song, v)) {
    song::set_tempo(song, static_cast<uint16_t>(v));
    song::set_initial_tempo(song, static_cast<uint16_t>(v));
    post_refresh(song);
  }
  // Marked even when v is out of range, because tempo_scroll may have changed the tempo without
  // marking the song.
  song::mark_modified_only(song);
}

void meter_set(Song& song, uint16_t beats, uint16_t beat_unit) {
  song::set_meter(song, beats, beat_unit);
  song::set_song_meter(song, beats, beat_unit);
  post_refresh(song, true);
  song::mark_modified(song);
}

std::vector<std::string> meter_map_lines(const Song& song) {
  std::vector<std::string> lines;
  char text[40];
  for (size_t i = 0; i < song.metermap.size(); ++i) {
    const song::MeterEntry& m = song.metermap[i];
    // The first line always shows bar 1, whatever the entry holds. Its four spaces match the
    // four-column bar field and the space after it, so the meters line up.
    if (i == 0)
      std::snprintf(text, sizeof text, "1    %d/%d", m.beats, m.beat_unit);
    else
      std::snprintf(text, sizeof text, "%-4d %d/%d", m.bar, m.beats, m.beat_unit);
    lines.emplace_back(text);
  }
  return lines;
}

// A bar that already has an entry is refused before anything is written, so the conductor
// never holds two meters for one bar.
int meter_change_add(Song& song, uint16_t bar, uint16_t beats, uint16_t beat_unit) {
  if (song.metermap.size() >= song::METERMAP_LIMIT) {
    ShowMessage(*song.host, MSG_MAP_FULL);
    return 0;
  }
  if (std::any_of(song.metermap.begin(), song.metermap.end(),
                  [bar](const song::MeterEntry& m) { return m.bar == bar; })) {
    ShowMessage(*song.host, MSG_BAR_DEFINED);
    return 0;
  }
  beat_unit = safe_unit(beat_unit);
  // The tick is worked out from the map before the new entry goes in.
  const uint32_t t = song::bbt_to_ticks(song, song::Bbt{bar, 1, 0});
  insert_meter_records(song, t, beats, beat_unit);
  // The result tells of the map alone; a refused conductor record has only shown its message.
  const int ok = song::metermap_insert(song, bar, beats, beat_unit);
  song::mark_modified(song);
  return ok;
}

int meter_change_edit(Song& song, int index, uint16_t beats, uint16_t beat_unit) {
  if (index <= 0 || static_cast<size_t>(index) >= song.metermap.size()) return 0;
  // A copy, because the map entry is deleted below while its bar and meter are still needed.
  const song::MeterEntry old = song.metermap[index];
  beat_unit = safe_unit(beat_unit);
  const uint32_t t = song::bbt_to_ticks(song, song::Bbt{old.bar, 1, 0});
  // The old records are found by value, so they must go before the new ones are written. From 3/4
  // to 6/4 the ticks per beat stay equal, and a later delete would match the new record too.
  song::conductor_delete_matching(song, t, song::METER_BEATS, old.beats);
  song::conductor_delete_matching(
      song, t, song::BEAT_TICKS,
      static_cast<uint16_t>(song::WHOLE_NOTE_TICKS / safe_unit(old.beat_unit)));
  insert_meter_records(song, t, beats, beat_unit);
  song::metermap_delete(song, static_cast<uint32_t>(index));
  const int ok = song::metermap_insert(song, old.bar, beats, beat_unit);
  song::mark_modified(song);
  return ok;
}

int meter_map_delete(Song& song, int index) {
  if (index <= 0 || static_cast<size_t>(index) >= song.metermap.size()) {
    song.host->beep();
    return 0;
  }
  song::metermap_delete(song, static_cast<uint32_t>(index));
  return 1;
}

void meter_map_new(Song& song) {
  // Copied before assign replaces the map's contents; an empty map falls back to the song's
  // current meter.
  const song::MeterEntry first =
      song.metermap.empty() ? song::MeterEntry{1, song.seqinfo.beats, song.seqinfo.beat_unit}
                            : song.metermap.front();
  song.metermap.assign(1, song::MeterEntry{1, first.beats, first.beat_unit});
  song::conductor_delete_range(song, song::METER_BEATS, 0, 0xFFFFFFFF);
  song::conductor_delete_range(song, song::BEAT_TICKS, 0, 0xFFFFFFFF);
  song::set_meter(song, first.beats, first.beat_unit);
}

int KillTempoMap(CommandContext& ctx) {
  // Asked before the snapshot, so any answer but Yes leaves the undo file as it was.
  if (AskMessage(*ctx.song.host, MSG_ERASE_TEMPO_MAP, Buttons::YesNo) != ANSWER_YES) return 0;
  take_snapshot(ctx, "Delete");
  song::kill_tempo_map(ctx.song);
  return 1;
}

void meter_map_ok(Song& song) {
  post_refresh(song, true);
  song::mark_modified(song);
}

}  // namespace morvane::commands
