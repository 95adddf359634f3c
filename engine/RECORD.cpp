// Recording: MIDI input from the sequencer input ring collected as a take, cleaned up when
// the run ends, and stored into the record track (replace, overdub, punch, or by channel).
#include <algorithm>
#include <array>
#include <new>

#include "engine/engine.h"
#include "midimux/midi_bytes.h"
#include "song/EDIT.h"
#include "song/messages.h"
#include "song/undo.h"

namespace morvane::engine {

namespace {

constexpr int MSG_TOO_MANY_HANGING = 86;
constexpr int MSG_NOTES_TRUNCATED = 87;
constexpr int HANGING_LIMIT = 100;
constexpr int MSG_INPUT_LOST = 121;
constexpr int MSG_CHANNELS_KEPT_ON_RECORD_TRACK = 122;

uint8_t take_byte(MxBlockHeader* h) {
  uint8_t b = 0;
  ring_peek(h, b);
  ring_skip(h);
  return b;
}

int channel_of(const Event& e) {
  return e.is_sysex() ? 0 : e.channel();
}

// After a split by channel that ran out of tracks: the record track, which the split gave
// the take's first channel, takes back the channels left over (the last ones in channel
// order), so that no event of the take is lost. take ends with its DATA_END.
void keep_left_over_channels(song::Song& song, int track, std::span<const Event> take_,
                             int left_over) {
  std::array<bool, 16> present{};
  for (const Event& e : take_.first(take_.size() - 1)) present[channel_of(e)] = true;
  const int total = static_cast<int>(std::count(present.begin(), present.end(), true));
  std::array<bool, 16> kept{};
  for (int c = 0, index = 0; c < 16; ++c) {
    if (!present[c]) continue;
    kept[c] = index == 0 || index >= total - left_over;
    ++index;
  }
  const auto on_record_track = [&](const Event& e) { return e.is_end() || kept[channel_of(e)]; };
  const auto n = static_cast<uint32_t>(std::count_if(take_.begin(), take_.end(), on_record_track));
  std::unique_ptr<Event[]> block(new (std::nothrow) Event[n]);
  if (!block) {
    ShowOutOfMemory(*song.host);
    return;
  }
  std::copy_if(take_.begin(), take_.end(), block.get(), on_record_track);
  song::replace_track_array(song, track, std::move(block), n);
  song::sort_track(song, track);
  ShowMessage(*song.host, MSG_CHANNELS_KEPT_ON_RECORD_TRACK);
}

// The tracks a take may write besides the selected ones, so that Undo gives them back: the
// record track, and with Multi Track Record the tracks after it that the split by channel
// fills, one a channel up to the last track.
song::TrackSet tracks_a_take_writes(int track, bool multi_track) {
  song::TrackSet tracks;
  const int last = multi_track ? std::min(track + 15, song::NUM_TRACKS - 1) : track;
  for (int t = track; t <= last; ++t) tracks.set(t);
  return tracks;
}

}  // namespace

void Engine::StartRecording() {
  if (!ready_ || running()) return;
  const int track = song::single_selected_track(song);
  if (track < 0) {
    SetButtonDown(BUTTON_STOP);
    ShowMessage(host(), MSG_ONLY_ONE_TRACK);
    return;
  }
  try {
    take_.clear();
    take_.reserve(64);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory(host());
    return;
  }
  take_full_ = false;
  sysex_in_ = false;
  sysex_bytes_.clear();
  recording_ = true;
  record_track_ = track;
  ring_clear(seq_input_.header());
  // StartRun cues from here: it locates the driver at song_pos and fills the queue, with
  // the record track played as an empty track unless overdub or punch is on.
  MarkPositionDirty();
  if (!StartRun()) abandon_recording();
}

void Engine::abandon_recording() {
  recording_ = false;
  record_track_ = -1;
  take_.clear();
  SetButtonDown(BUTTON_STOP);
}

// One message of the input ring into record: its length, 0 when the ring holds no whole
// message, -1 when system exclusive data bytes come next (nothing consumed then).
int Engine::read_message(Event& record) {
  MxBlockHeader* ring = seq_input_.header();
  uint8_t status = 0;
  if (!ring_peek(ring, status)) return 0;
  if (status < 0x80) return -1;
  // An input record holds the data bytes of a channel message only.
  const int data = status < 0xF0 ? midimux::channel_data_bytes(status) : 0;
  if (ring_used(ring) < static_cast<uint32_t>(5 + data)) return 0;
  uint8_t bytes[7] = {};
  for (int i = 0; i < 5 + data; ++i) bytes[i] = take_byte(ring);
  record = song::make_event(bytes[0], 0, bytes[5], bytes[6]);
  record.time = static_cast<uint32_t>(bytes[1] | (bytes[2] << 8) | (bytes[3] << 16)) |
                (static_cast<uint32_t>(bytes[4]) << 24);
  return 5 + data;
}

// Appends a record to the take; once the take is full or memory ran out, input is dropped.
void Engine::store_record(const Event& record) {
  if (take_full_) return;
  if (take_.size() >= TAKE_LIMIT) {
    take_full_ = true;
    return;
  }
  try {
    take_.push_back(record);
  } catch (const std::bad_alloc&) {
    take_full_ = true;
  }
}

void Engine::finish_sysex_input() {
  sysex_in_ = false;
  if (sysex_bytes_.empty()) return;
  const uint16_t ref = song.sysex.build_from(sysex_bytes_);
  sysex_bytes_.clear();
  if (ref == 0) {
    ShowOutOfMemory(host());
    return;
  }
  const size_t before = take_.size();
  Event record = sysex_record_;
  record.set_sysex_ref(ref);
  store_record(record);
  if (take_.size() == before) song.sysex.release(ref);
}

void Engine::RecordInput() {
  if (!ready_) return;
  MxBlockHeader* ring = seq_input_.header();
  for (;;) {
    Event record{};
    const int n = read_message(record);
    if (n == 0) return;
    if (n < 0) {
      // Data of the system exclusive message being received; stray data bytes with no
      // message open are dropped.
      uint8_t byte = 0;
      while (ring_peek(ring, byte) && byte < 0x80) {
        ring_skip(ring);
        if (sysex_in_ && sysex_bytes_.size() < SYSEX_INPUT_LIMIT) sysex_bytes_.push_back(byte);
      }
      continue;
    }
    if (sysex_in_) finish_sysex_input();
    if (record.status == song::SYSEX) {
      sysex_in_ = true;
      sysex_record_ = record;
      continue;
    }
    // System common and real-time messages (clock, active sensing, a lone 0xF7) are not
    // song events; channel messages are kept when their channel is recorded.
    if (record.status < 0xF0 && song.seqinfo.rec_chans[record.channel()]) store_record(record);
  }
}

void Engine::input_to_commands() {
  if (!ready_) return;
  MxBlockHeader* ring = seq_input_.header();
  for (;;) {
    Event r{};
    const int n = read_message(r);
    if (n == 0) return;
    if (n < 0) {
      ring_skip(ring);
      continue;
    }
    if (r.is_note_on()) {
      host().send_to_active_window(CM_INPUT_NOTE_ON, r.data1 * 256 + r.data2);
    } else if (r.is_note_off()) {
      host().send_to_active_window(CM_INPUT_NOTE_OFF, r.data1 * 256 + r.data2);
    } else if (r.kind() == 0xB0) {
      host().send_to_active_window(CM_INPUT_CONTROL, r.data1);
    } else if (r.kind() == 0xC0) {
      host().send_to_active_window(CM_INPUT_PROGRAM, r.data1);
    }
  }
}

void Engine::AppendToTake(const Event* record) {
  if (!record) {
    ReportAssertion(host(), "event != 0", "RECORD", 437);
    return;
  }
  if (recording_ && record->status >= 0x80 && record->status < 0xF0) store_record(*record);
}

void Engine::FinishRecording() {
  if (!ready_ || !recording_ || paused_) return;
  if (sysex_in_) finish_sysex_input();
  recording_ = false;
  const int track = record_track_;
  take_full_ = false;
  take_.push_back(song::end_event(song_pos_));
  report_lost_input();  // before the question: the take is not all that was played
  bool keep = false;
  if (take_.size() >= 2)
    keep = host().message_box("Save recording?", CAPTION, Buttons::YesNo, Icon::Question, true) ==
           ANSWER_YES;
  const bool stored = apply_take(keep);
  if (stored) song::mark_modified(song);
  if (song.tempo_take_allocated) song::finish_tempo_take(song, tempo_owned_, stored);
  post_notice(song.host, ViewNotice::refresh());
  if (ui) ui->track_row_changed(track);
}

void Engine::input_lost_posted(int32_t count) {
  if (count > 0) input_lost_ += static_cast<uint32_t>(count);
  if (!recording_) report_lost_input();
}

void Engine::report_lost_input() {
  if (input_lost_ == 0) return;
  std::string text = host().load_string(MSG_INPUT_LOST);
  if (const size_t at = text.find("%u"); at != std::string::npos)
    text.replace(at, 2, std::to_string(input_lost_));
  input_lost_ = 0;
  host().message_box(text, CAPTION, Buttons::Ok, Icon::Exclamation, false);
}

bool Engine::apply_take(bool keep) {
  bool stored = false;
  if (keep) {
    stored = install_take(take_);
  } else {
    release_chains(take_);
  }
  take_.clear();
  take_.shrink_to_fit();
  record_track_ = -1;
  MarkPositionDirty();
  return stored;
}

void Engine::release_chains(std::span<const Event> events) {
  for (const Event& e : events)
    if (e.is_sysex()) song.sysex.release(e.sysex_ref());
}

// The record track's new array: the take alone, or merged with the track (overdub) or
// inside the punch window. Null when memory ran out.
std::unique_ptr<Event[]> Engine::recorded_array(std::vector<Event>& a, bool replace,
                                                uint32_t& count) {
  const int track = record_track_;
  const song::SeqInfo& s = song.seqinfo;
  if (replace) {
    std::unique_ptr<Event[]> block(new (std::nothrow) Event[a.size()]);
    count = static_cast<uint32_t>(a.size());
    if (block) std::copy(a.begin(), a.end(), block.get());
    return block;
  }
  if (s.punch_on) return song::merge_punch(song, track, a, s.punch_in, s.punch_out, count);
  count = song.patinfo[track].num_events + static_cast<uint32_t>(a.size()) - 1;
  return song::merge_events(song, track, a);
}

// Stores the take into the record track. On failure the take's data chains are released and
// the track stays as it was.
bool Engine::install_take(std::vector<Event>& recorded) {
  const int track = record_track_;
  const song::SeqInfo& s = song.seqinfo;
  if (undo)
    (void)undo->undo_snapshot(song, "Record", tracks_a_take_writes(track, multi_track_record_));
  std::vector<Event> a;
  try {
    a.reserve(recorded.size() + HANGING_LIMIT + 1);
    a = recorded;
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory(host());
    release_chains(recorded);
    return false;
  }
  FixHangingNotes(a);
  if (multi_track_record_) {
    if (const int left_over = song::split_by_channel(song, a, track))
      keep_left_over_channels(song, track, a, left_over);
    return true;
  }
  song::PatInfo& p = song.patinfo[track];
  song.trkinfo[track].status = song::STATUS_PLAY;
  // An empty track takes the whole take, except under punch, where only the punch window
  // is recorded whatever the track held.
  const bool replace = !s.punch_on && (!s.overdub || p.num_events <= 1);
  uint32_t count = 0;
  std::unique_ptr<Event[]> block = recorded_array(a, replace, count);
  if (!block) {
    ShowOutOfMemory(host());
    release_chains(a);
    return false;
  }
  if (replace) release_chains(std::span<const Event>(p.begaddr(), p.num_events - 1));
  song::replace_track_array(song, track, std::move(block), count);
  if (!replace) {
    song::sort_track(song, track);
    song::update_end_time(song, track);
  }
  return true;
}

// Ends every note still sounding at the last tick of the measure of latest, at most 100 of
// them, with the message that says what happened; returns that tick.
uint32_t Engine::close_hanging_notes(std::vector<Event>& a, uint32_t latest) {
  std::array<std::array<int, 128>, 16> open{};
  for (const Event& e : a) {
    if (e.is_note_on())
      ++open[e.channel()][e.data1];
    else if (e.is_note_off())
      --open[e.channel()][e.data1];
  }
  song::Bbt bar = song::ticks_to_bbt(song, latest);
  const uint32_t end = song::bbt_to_ticks(song, {bar.bar + 1, 1, 0}) - 1;
  int added = 0;
  bool too_many = false;
  for (int c = 0; c < 16 && !too_many; ++c) {
    for (int note = 0; note < 128 && !too_many; ++note) {
      while (open[c][note] > 0) {
        if (added == HANGING_LIMIT) {
          too_many = true;
          break;
        }
        --open[c][note];
        a.push_back(
            song::make_event(static_cast<uint8_t>(0x90 + c), end, static_cast<uint8_t>(note), 0));
        ++added;
      }
    }
  }
  // These two texts are longer than a numbered message box holds; they are shown whole.
  if (too_many || added > 0)
    host().message_box(host().load_string(too_many ? MSG_TOO_MANY_HANGING : MSG_NOTES_TRUNCATED),
                       CAPTION, Buttons::Ok, Icon::None, false);
  return end;
}

int Engine::FixHangingNotes(std::vector<Event>& a) {
  const int before = static_cast<int>(a.size());
  uint32_t latest = 0;
  size_t i = 0;
  for (; i < a.size() && !a[i].is_end(); ++i) {
    if (a[i].time < latest) break;
    latest = a[i].time;
  }
  // Cut at the first record that runs back in time (or at the DATA_END).
  release_chains(std::span<const Event>(a).subspan(i));
  a.resize(i);

  const uint32_t end = close_hanging_notes(a, latest);
  a.push_back(song::end_event(end));
  return static_cast<int>(a.size()) - before;
}

}  // namespace morvane::engine
