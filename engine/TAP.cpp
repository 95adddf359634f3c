// Tap Tempo: a track of taps becomes a tempo map, and the other tracks are re-timed so that
// each tap interval plays as one chosen note value.
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "song/EDIT.h"
#include "song/messages.h"
#include "song/undo.h"

namespace morvane::engine {

namespace {

constexpr int MSG_TEMPO_RANGE = 16;
constexpr int MSG_NO_NOTES = 49;

// What the command changes, kept so that a failure leaves the song exactly as it was even
// when the undo file cannot be written.
struct TapBackup {
  std::vector<std::vector<Event>> tracks;
  std::vector<song::ConductorRecord> conductor;
  uint32_t conductor_count = 0;
  uint16_t tempo = 0;
  std::vector<int16_t> selected;
  int cur_track = 0;

  explicit TapBackup(const song::Song& s) : tracks(song::NUM_TRACKS) {
    for (int i = 0; i < song::NUM_TRACKS; ++i) {
      const song::PatInfo& p = s.patinfo[i];
      tracks[i].assign(p.begaddr(), p.begaddr() + p.num_events);
      selected.push_back(s.trkinfo[i].selected);
    }
    conductor.assign(s.conductor(), s.conductor() + s.conductor_count);
    conductor_count = s.conductor_count;
    tempo = s.seqinfo.tempo;
    cur_track = s.cur_track;
  }

  void restore(song::Song& s) const {
    for (int i = 0; i < song::NUM_TRACKS; ++i) {
      std::memcpy(s.patinfo[i].begaddr(), tracks[i].data(), tracks[i].size() * sizeof(Event));
      s.trkinfo[i].selected = selected[i];
    }
    {
      song::ConductorEdit edit(s);
      std::memcpy(s.conductor(), conductor.data(), conductor.size() * sizeof(conductor[0]));
      s.conductor_count = conductor_count;
    }
    s.seqinfo.tempo = tempo;
    s.cur_track = cur_track;
  }
};

// Re-times one track's events up to a tap: next is the index of its first event not yet
// looked at. An event before the first tap keeps its time; a note-off goes with its note-on.
struct TrackRetimer {
  song::Song& song;
  int track;
  uint32_t next = 0;

  void run(uint64_t limit, uint32_t p, double n, double s, int check_line) {
    Event* ev = song.patinfo[track].begaddr();
    for (; !ev[next].is_end(); ++next) {
      Event& e = ev[next];
      if (e.is_marked()) continue;
      if (e.time > limit) return;
      if (e.is_note_off() || e.time < p) continue;
      const uint32_t old = e.time;
      e.time = static_cast<uint32_t>(n + (old - p) * s);
      if (e.is_note_on()) {
        if (Event* off = song::find_note_off(&e)) {
          if (off->time < old) {
            ReportAssertion(*song.host, "note_off->time >= e->time", "TAP", check_line);
          } else {
            off->time = e.time + static_cast<uint32_t>((off->time - old) * s);
            off->status &= 0x7F;
          }
        }
      }
      e.status &= 0x7F;
    }
  }
};

uint32_t ticks_per_tap(uint16_t resolution, int beat_choice) {
  switch (beat_choice) {
    case 0:
      return resolution * 4u;
    case 1:
      return resolution * 2u;
    case 3:
      return resolution / 2u;
    case 4:
      return resolution / 4u;
    case 5:
      return resolution / 8u;
    default:
      return resolution;
  }
}

// The taps walked in turn: p is the previous tap, n its new time, scale the last ratio of
// the tapped tempo to the song's first tempo c.
struct TapRun {
  song::Song& song;
  std::vector<TrackRetimer> others;
  double c;
  uint32_t d;
  uint32_t p;
  double n = 0;
  double scale = 1.0;

  TapRun(song::Song& s, int tap, uint32_t ticks_per_tap, uint32_t first)
      : song(s), c(song::first_tempo(s)), d(ticks_per_tap), p(first) {
    for (int i = 0; i < song::NUM_TRACKS; ++i)
      if (i != tap) others.push_back({s, i});
  }

  // One interval, ending at the tap at t; 0, or the message that stops the command.
  int interval(uint32_t t) {
    // The tempo is judged before it is cut to 16 bits, so a huge one cannot wrap into range.
    const double tempo = c * d / (t - p);
    if (tempo > song.seqinfo.tempo_max || tempo < song.seqinfo.tempo_min) return MSG_TEMPO_RANGE;
    const uint16_t g = static_cast<uint16_t>(tempo);
    if (p == 0)
      song::set_initial_tempo(song, g);
    else if (!song::conductor_insert(song, p, song::TEMPO_POINT, g))
      return MSG_CONDUCTOR_FULL;
    if (!song::conductor_insert(song, t - 1, song::TEMPO_POINT, g)) return MSG_CONDUCTOR_FULL;
    scale = g / c;
    for (TrackRetimer& r : others) r.run(t, p, n, scale, 148);
    p = t;
    n += d;
    return 0;
  }

  int all_taps(const Event* first) {
    for (const Event* e = first + 1; !e->is_end(); ++e) {
      if (!e->is_note_on() || e->time == p) continue;
      if (const int message = interval(e->time)) return message;
    }
    // What follows the last tap goes on at the last tempo.
    for (TrackRetimer& r : others) r.run(UINT64_MAX, p, n, scale, 184);
    return 0;
  }
};

const Event* first_tap(const song::Song& s, int track) {
  for (const Event* e = s.patinfo[track].begaddr(); !e->is_end(); ++e)
    if (e->is_note_on()) return e;
  return nullptr;
}

}  // namespace

TapChoice Engine::tap_choice_default() const {
  const int single = song::single_selected_track(song);
  return {single < 0 ? 0 : single, 2};
}

int Engine::TapTempo(const TapChoice& choice) {
  if (choice.track < 0 || choice.track >= song::NUM_TRACKS || running()) return 0;
  const int tap = choice.track;
  const Event* tap_event = first_tap(song, tap);
  if (!tap_event) {
    ShowMessage(host(), MSG_NO_NOTES);
    return 0;
  }
  std::optional<WaitCursor> wait(host());
  const TapBackup backup(song);
  for (song::TrkInfo& t : song.trkinfo) t.selected = 1;
  if (undo) (void)undo->undo_snapshot(song, "Tap Tempo");
  for (song::TrkInfo& t : song.trkinfo) t.selected = 0;
  song.trkinfo[tap].selected = 1;
  song.cur_track = tap;

  TapRun run(song, tap, ticks_per_tap(song.seqinfo.resolution, choice.beat_choice),
             tap_event->time);
  if (const int message = run.all_taps(tap_event)) {
    for (TrackRetimer& r : run.others) song::clear_marks(song.patinfo[r.track].begaddr());
    backup.restore(song);
    wait.reset();
    ShowMessage(host(), message);
    return 0;
  }
  for (TrackRetimer& r : run.others) {
    song::clear_marks(song.patinfo[r.track].begaddr());
    song::sort_track(song, r.track);
  }
  song::mark_modified(song);
  wait.reset();
  redraw(Field::Tempo);
  post_notice(song.host, ViewNotice::refresh());
  return 1;
}

}  // namespace morvane::engine
