// The event store: the operations through which tracks grow, shrink and are rebuilt. Every
// track array is sorted by time and ends with one DATA_END record whose time is the track's
// length. Arrays are never grown in place: an operation builds an exactly sized new block.
#pragma once

#include <cstdint>
#include <span>

#include "song/song.h"

namespace morvane::song {

// Walking a track.
const Event* next_event(const Event* e);
const Event* event_or_null(const Event* e);
// First note-on with velocity at or after e; null at DATA_END.
Event* next_note_on(Event* e);
// First note-off of e's key and channel after e; null when there is none.
Event* find_note_off(Event* e);
const Event* find_note_off(const Event* e);
// Ticks from note-on e to its matching note-off, nested note-ons counted; 0xFFFFFFFF if none.
uint32_t note_duration(const Event* e);
inline constexpr uint32_t NO_NOTE_OFF = 0xFFFFFFFF;

// Changing a track. Operations that fail show their message and leave the track unchanged.
[[nodiscard]] int insert_event(Song& song, int track, Event record, uint32_t duration);
void delete_event(Song& song, int track, Event* e);
// Removes every event of kind (the status high nibble: 0x9 for note-ons, 0xE for pitch bends)
// and channel with from <= time <= to; note-ons leave their note-offs. Callers run
// update_end_time.
[[nodiscard]] int delete_kind_in_range(Song& song, uint8_t kind, uint8_t channel, int track,
                                       uint32_t from, uint32_t to);
[[nodiscard]] int delete_controller_in_range(Song& song, uint8_t controller, uint8_t channel,
                                             int track, uint32_t from, uint32_t to);
// Merges a sorted list ending in DATA_END into the track; new events go before existing
// ones of the same time. Returns the new block (num_events + list length - 1 records used)
// or null when it cannot be allocated.
std::unique_ptr<Event[]> merge_events(const Song& song, int track, std::span<const Event> list);
// Merges a recorded take (ending in DATA_END), replacing the track's events inside
// [start, end]. kept_count receives the records of the result, DATA_END included.
std::unique_ptr<Event[]> merge_punch(Song& song, int track, std::span<Event> take, uint32_t start,
                                     uint32_t end, uint32_t& kept_count);
// Installs a new block as the track's array.
void replace_track_array(Song& song, int track, std::unique_ptr<Event[]> block,
                         uint32_t num_events);
void sort_track(Song& song, int track);
void update_end_time(Song& song, int track);
uint32_t track_end_time(Song& song, int track);
void clear_marks(Event* e);
void copy_event(Song& song, Event* destination, const Event& source);
// One track per channel present, from first_destination on, named "Channel n". Returns how
// many channels were left out because they would go past the last track.
int split_by_channel(Song& song, std::span<const Event> source, int first_destination);
void clear_track(Song& song, int track);
void reset_track(Song& song, int track);
int16_t interpolate_value(uint32_t start_time, uint32_t end_time, uint32_t time,
                          int16_t start_value, int16_t end_value);

// song_modified, with the engine told that its play cursors are stale; the _only variants
// leave the engine alone.
void mark_modified(Song& song);
void clear_modified(Song& song);
void mark_modified_only(Song& song);
void clear_modified_only(Song& song);

}  // namespace morvane::song
