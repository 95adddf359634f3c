// Copy, merge, erase, kill, separate and strip of whole tracks.
#include "commands/track_commands.h"

#include <new>
#include <vector>

#include "song/messages.h"

namespace morvane::commands {

namespace {

constexpr int MSG_DESTINATIONS_IN_USE = 65;
constexpr int MSG_CHANNELS_LEFT_OVER = 120;

// Returns null when memory runs out instead of throwing, so that the commands can show a message
// and leave the song as it was.
std::unique_ptr<Event[]> allocate(uint32_t n) {
  return std::unique_ptr<Event[]>(new (std::nothrow) Event[n]);
}

// A copy of the track's records, DATA_END included, each sysex event with its own chain.
std::unique_ptr<Event[]> duplicate_events(Song& song, int track) {
  const song::PatInfo& p = song.patinfo[track];
  auto out = allocate(p.num_events);
  if (!out) return nullptr;
  // A plain assignment would copy the sysex reference, and two events would then release the same
  // chain.
  for (uint32_t i = 0; i < p.num_events; ++i) song::copy_event(song, &out[i], p.block[i]);
  return out;
}

// Runs up to the end record, so the list must have one. The references in the events are left as
// they are; the caller has to drop or replace the array afterwards.
void release_chains(Song& song, const Event* e) {
  for (; !e->is_end(); ++e)
    if (e->is_sysex()) song.sysex.release(e->sysex_ref());
}

bool confirmed(Song& song) {
  return song.host->message_box("Are You Sure?", "Warning", Buttons::YesNo, Icon::Question,
                                false) == ANSWER_YES;
}

bool holds_events(const Song& song, int track) {
  // The count includes the end record, so an empty track has 1.
  return song.patinfo[track].num_events > 1;
}

void finish(Song& song) {
  song::mark_modified(song);
  post_refresh(song);
}

}  // namespace

int single_source_track(Song& song) {
  const int t = song::single_selected_track(song);
  // The message is shown here, so callers just return 0 on a negative result.
  if (t < 0) ShowMessage(*song.host, MSG_ONLY_ONE_TRACK);
  return t;
}

int copy_track(CommandContext& ctx, int destination) {
  Song& song = ctx.song;
  const int source = single_source_track(song);
  if (source < 0) return 0;
  if (destination == source || destination < 0 || destination >= song::NUM_TRACKS) return 1;
  // The copy is made before the destination is touched, so running out of memory leaves both
  // tracks intact.
  auto events = duplicate_events(song, source);
  if (!events) {
    ShowOutOfMemory(*song.host);
    return 0;
  }
  // The old array has the references to these chains, so they must be released before it is
  // replaced. The source can't be hit, as the same track was turned away above.
  release_chains(song, song.patinfo[destination].begaddr());
  song::replace_track_array(song, destination, std::move(events), song.patinfo[source].num_events);
  song.trkinfo[destination] = song.trkinfo[source];
  song.trkinfo[destination].selected = 0;
  finish(song);
  return 1;
}

// The merged events own their sysex chains: the source keeps its own.
int merge_track(CommandContext& ctx, int destination) {
  Song& song = ctx.song;
  const int source = single_source_track(song);
  if (source < 0) return 0;
  if (destination == source || destination < 0 || destination >= song::NUM_TRACKS) return 1;
  if (!holds_events(song, source)) return 1;
  // The source's end record isn't added, because the destination's count already has one: 3
  // records merged into 3 make 5.
  const uint32_t added = song.patinfo[source].num_events - 1;
  const uint32_t total = song.patinfo[destination].num_events + added;
  if (total > song::EVENT_LIMIT) {
    ShowMessage(*song.host, MSG_TOO_MANY_EVENTS);
    return 0;
  }
  auto list = duplicate_events(song, source);
  auto merged =
      list ? song::merge_events(song, destination, {list.get(), song.patinfo[source].num_events})
           : nullptr;
  if (!merged) {
    // With a failed merge no track has taken over the duplicated chains, so they would stay in the
    // store for good. After a successful merge they belong to the merged events and only the list
    // array is freed.
    if (list) release_chains(song, list.get());
    ShowOutOfMemory(*song.host);
    return 0;
  }
  song::replace_track_array(song, destination, std::move(merged), total);
  song::update_end_time(song, destination);
  finish(song);
  return 1;
}

int erase_tracks(CommandContext& ctx) {
  Song& song = ctx.song;
  // A No is the user's choice and not an error, hence 1.
  if (!confirmed(song)) return 1;
  for (int t = 0; t < song::NUM_TRACKS; ++t)
    if (selected(song, t)) song::clear_track(song, t);
  post_refresh(song);
  return 1;
}

int kill_tracks(CommandContext& ctx) {
  Song& song = ctx.song;
  if (!confirmed(song)) return 1;
  for (int t = 0; t < song::NUM_TRACKS; ++t)
    if (selected(song, t)) song::reset_track(song, t);
  post_refresh(song);
  return 1;
}

int separate_track(CommandContext& ctx, int destination) {
  Song& song = ctx.song;
  const int source = single_source_track(song);
  if (source < 0) return 0;
  if (destination < 0 || destination >= song::NUM_TRACKS || !holds_events(song, source)) return 1;
  bool in_use = false;
  // There is one track for each of the 16 MIDI channels, cut off at the last track: from 62 just
  // 62 and 63 are checked.
  for (int t = destination; t < destination + 16 && t < song::NUM_TRACKS; ++t)
    in_use = in_use || holds_events(song, t);
  if (in_use && AskMessage(*song.host, MSG_DESTINATIONS_IN_USE, Buttons::YesNo) != ANSWER_YES)
    return 1;
  // The channels go to tracks that need not be selected; the undo file holds them too.
  song::TrackSet destinations;
  for (int t = destination; t < destination + 16 && t < song::NUM_TRACKS; ++t) destinations.set(t);
  // Comes after the question, so that a No keeps the earlier undo, and before the split, which
  // overwrites the destinations.
  take_snapshot(ctx, "Separate", destinations);
  // The source may be one of the destination tracks, so the split reads from a copy and not from
  // an array it may replace.
  auto copy = duplicate_events(song, source);
  if (!copy) {
    ShowOutOfMemory(*song.host);
    return 0;
  }
  if (song::split_by_channel(song, {copy.get(), song.patinfo[source].num_events}, destination))
    ShowMessage(*song.host, MSG_CHANNELS_LEFT_OVER);
  finish(song);
  return 1;
}

// Channel 0 stands for every channel, others count from 1: status 0x92 has channel() 2 and matches
// 3. A note means both its on and its off, so stripping leaves no half notes behind.
bool strip_matches(const Event& e, int kind, int channel) {
  const uint8_t k = e.kind();
  bool of_kind = false;
  switch (kind) {
    case STRIP_NOTE:
      of_kind = k == 0x80 || k == 0x90;
      break;
    case STRIP_CHANNEL_AFTER_TOUCH:
      of_kind = k == 0xD0;
      break;
    case STRIP_KEY_AFTER_TOUCH:
      of_kind = k == 0xA0;
      break;
    case STRIP_PITCH_BEND:
      of_kind = k == 0xE0;
      break;
    case STRIP_CONTROL_CHANGE:
      of_kind = k == 0xB0;
      break;
    case STRIP_PROGRAM_CHANGE:
      of_kind = k == 0xC0;
      break;
    default:
      // System events have no channel, so the setting is ignored. The end record must not match,
      // since strip_tracks relies on copying it to close the new list.
      return e.status >= 0xF0 && !e.is_end();
  }
  return of_kind && (channel == 0 || e.channel() + 1 == channel);
}

int strip_tracks(CommandContext& ctx) {
  Song& song = ctx.song;
  const StripSettings& s = ctx.state.strip;
  take_snapshot(ctx, "Strip");
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    song::PatInfo& p = song.patinfo[t];
    // Counts first, so that the new array has the exact size and tracks without a match are not
    // rebuilt.
    uint32_t matching = 0;
    for (const Event* e = p.begaddr(); !e->is_end(); ++e)
      matching += strip_matches(*e, s.kind, s.channel);
    if (matching == 0) continue;
    auto out = allocate(p.num_events - matching);
    if (!out) {
      ShowOutOfMemory(*song.host);
      // Tracks stripped before the failure keep their result, which is why finish still runs.
      break;
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < p.num_events; ++i) {
      const Event& e = p.block[i];
      if (!strip_matches(e, s.kind, s.channel)) {
        // The event moves to the new array with its sysex reference, so its chain must be kept;
        // just the removed events release theirs.
        out[n++] = e;
      } else if (e.is_sysex()) {
        song.sysex.release(e.sysex_ref());
      }
    }
    song::replace_track_array(song, t, std::move(out), n);
  }
  finish(song);
  return 1;
}

}  // namespace morvane::commands
