// SMPTE time for MIDI time code: the four frame rates, frame labels (with the dropped labels of
// 29.97 drop-frame), the clock time of a frame, and the MTC messages that carry a time (the
// eight quarter-frame pieces and the full-frame message).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "midimux/tempo_map.h"

namespace morvane::midimux {

// The rate codes of MTC, bits 5-6 of the hours byte.
enum class MtcRate : uint8_t { FPS_24 = 0, FPS_25 = 1, FPS_2997_DROP = 2, FPS_30 = 3 };

struct SmpteLabel {
  int hours = 0, minutes = 0, seconds = 0, frames = 0;
  bool operator==(const SmpteLabel&) const = default;
};

inline constexpr Femto FS_PER_SECOND = 1'000'000'000'000'000;

// Frames a second as labelled (30 for 29.97 drop-frame).
int nominal_fps(MtcRate rate);
// The clock time of quarter frame q from 00:00:00:00, exact at every rate, and the first quarter
// frame at or after a clock time.
Femto quarter_frame_fs(int64_t q, MtcRate rate);
int64_t quarter_frame_at_or_after(Femto fs, MtcRate rate);
// Frames per 24 hours, where the labels wrap.
int64_t frames_per_day(MtcRate rate);
// 24, 25, 2997 or 30 to a rate.
std::optional<MtcRate> rate_from_number(int number);

// Frame count from 00:00:00:00 to the label, and back; drop-frame skips labels 00 and 01 of
// every minute but each tenth. The count wraps at 24 hours.
int64_t label_to_frames(const SmpteLabel& label, MtcRate rate);
SmpteLabel frames_to_label(int64_t frames, MtcRate rate);

// Quarter-frame piece (0-7) of the label: the data byte after 0xF1.
uint8_t quarter_frame_byte(const SmpteLabel& label, MtcRate rate, int piece);
// The full-frame message F0 7F 7F 01 01 hh mm ss ff F7.
std::array<uint8_t, 10> full_frame_message(const SmpteLabel& label, MtcRate rate);
// A full-frame message's time, or nothing when bytes are not one.
struct MtcTime {
  SmpteLabel label;
  MtcRate rate;
};
std::optional<MtcTime> parse_full_frame(const uint8_t* bytes, size_t n);

}  // namespace morvane::midimux
