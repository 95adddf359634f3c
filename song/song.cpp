// The song object and the empty song every session and File > New start from.
#include "song/song.h"

#include "song/CONDUCT.h"
#include "song/EDIT.h"

namespace morvane::song {

Song::Song() : tempo_block(std::make_unique<TempoBlock>()) {
  MxBlockHeader* h = tempo_block->header();
  h->capacity = MX_TEMPO_CAPACITY;
  seqdefaults = initial_seqdefaults();
  seqinfo = seqdefaults;
  for (int t = 0; t < NUM_TRACKS; ++t) {
    // One record holding only the end marker is the smallest valid track: num_events counts that
    // marker, so begaddr()[num_events - 1] is DATA_END from the start.
    patinfo[t].block = std::make_unique<Event[]>(1);
    patinfo[t].block[0] = end_event();
    patinfo[t].num_events = 1;
    trkinfo[t] = default_trkinfo(t);
  }
  // cur_track must always be selected, and the loop above has just overwritten every trkinfo, so
  // this can't come earlier.
  trkinfo[cur_track].selected = 1;
  metermap.push_back({1, seqdefaults.beats, seqdefaults.beat_unit});
  reset_conductor(*this);
}

SeqInfo initial_seqdefaults() {
  SeqInfo s{};
  s.tempo = 120;
  s.tempo_min = 1;
  s.tempo_max = 300;
  s.beats = 4;
  s.beat_unit = 4;
  s.click_sound = 1;
  s.overdub = 1;
  s.echo = 5;
  s.resolution = 480;
  s.word_118 = 0;
  s.word_120 = 1;
  s.chase = 1;
  s.zero_ctrls = 1;
  s.send_patch = 0;
  s.send_volume = 1;
  s.send_pan = 1;
  for (auto& c : s.rec_chans) c = 1;
  return s;
}

void new_song(Song& song) {
  for (int t = 0; t < NUM_TRACKS; ++t) reset_track(song, t);
  // clear() drops all chains at once and makes older references invalid, so the tracks are reset
  // first.
  song.sysex.clear();
  ApplySettings(song.seqinfo, song.seqdefaults);
  song.metermap.assign(1, MeterEntry{1, song.seqdefaults.beats, song.seqdefaults.beat_unit});
  reset_conductor(song);
  song.bookmarks = Bookmarks{};
  song.regions = Regions{};
  song.tempo_take.clear();
  song.tempo_take_allocated = false;
  song.solo_track = 0;
  clear_modified(song);
}

void set_driver_param(Song& song, int param, int32_t value) {
  if (song.driver) song.driver->set_param(param, value);
}

// Adds up the selected flags. With at most one set, cur_track stands for the selection, since it
// is always selected; two or more give -1, so check the result before using it as an index.
int single_selected_track(const Song& song) {
  int selected = 0;
  for (const TrkInfo& t : song.trkinfo) selected += t.selected ? 1 : 0;
  return selected <= 1 ? song.cur_track : -1;
}

void select_only(Song& song, int track) {
  for (TrkInfo& t : song.trkinfo) t.selected = 0;
  song.trkinfo[track].selected = 1;
  song.cur_track = track;
}

}  // namespace morvane::song
