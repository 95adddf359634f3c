/*
 * Converts between clock time, quarter-frame counts, frame counts and hour-minute-second-frame
 * labels, and packs labels into MTC bytes or reads them back from a full-frame message. Clock time
 * meets the frame grid through whole quarter frames; four of them make a frame, whose count
 * becomes a label and then bytes. No function keeps state: the rate is passed in each time, so a
 * count or label has meaning only with the rate it was made for.
 */
#include "midimux/smpte_time.h"

namespace morvane::midimux {

namespace {

constexpr int64_t DROP_FRAMES_PER_MINUTE = 30 * 60 - 2;         // 1798
constexpr int64_t DROP_FRAMES_PER_TEN_MINUTES = 10 * 1798 + 2;  // 17982

}  // namespace

int nominal_fps(MtcRate rate) {
  switch (rate) {
    case MtcRate::FPS_24:
      return 24;
    case MtcRate::FPS_25:
      return 25;
    default:
      return 30;
  }
}

namespace {

// Frames a second as numerator / denominator.
Femto rate_num(MtcRate rate) {
  return rate == MtcRate::FPS_2997_DROP ? 30000 : nominal_fps(rate);
}
Femto rate_den(MtcRate rate) {
  return rate == MtcRate::FPS_2997_DROP ? 1001 : 1;
}

}  // namespace

// Multiplies everything before the single division, so 1001/30000 is never rounded on its own;
// only the result is cut to a whole femtosecond.
Femto quarter_frame_fs(int64_t q, MtcRate rate) {
  return Femto(q) * FS_PER_SECOND * rate_den(rate) / (4 * rate_num(rate));
}

int64_t quarter_frame_at_or_after(Femto fs, MtcRate rate) {
  const Femto num = fs * 4 * rate_num(rate);
  const Femto den = FS_PER_SECOND * rate_den(rate);
  // Rounds up for either sign. Integer division cuts towards zero, which is already upwards for
  // negatives, so only the other branch adds den - 1. At 25 fps a quarter lasts 10 ms: 10 ms gives
  // 1, one femtosecond more gives 2, and -15 ms gives -1.
  return static_cast<int64_t>(num >= 0 ? (num + den - 1) / den : -((-num) / den));
}

int64_t frames_per_day(MtcRate rate) {
  if (rate == MtcRate::FPS_2997_DROP) return 24 * 6 * DROP_FRAMES_PER_TEN_MINUTES;
  return int64_t(24) * 3600 * nominal_fps(rate);
}

std::optional<MtcRate> rate_from_number(int number) {
  switch (number) {
    case 24:
      return MtcRate::FPS_24;
    case 25:
      return MtcRate::FPS_25;
    case 2997:
      return MtcRate::FPS_2997_DROP;
    case 30:
      return MtcRate::FPS_30;
    default:
      return std::nullopt;
  }
}

int64_t label_to_frames(const SmpteLabel& l, MtcRate rate) {
  const int64_t fps = nominal_fps(rate);
  int64_t frames = ((int64_t(l.hours) * 60 + l.minutes) * 60 + l.seconds) * fps + l.frames;
  if (rate == MtcRate::FPS_2997_DROP) {
    const int64_t minutes = int64_t(l.hours) * 60 + l.minutes;
    // Takes off two labels for each minute begun except the tenths: 00:01:00:02 is 1802 - 2 =
    // 1800, and 00:10:00:00 is 18000 - 18 = 17982.
    frames -= 2 * (minutes - minutes / 10);
  }
  const int64_t day = frames_per_day(rate);
  // The second modulo brings negative counts into the day, so -1 becomes its last frame.
  return ((frames % day) + day) % day;
}

SmpteLabel frames_to_label(int64_t frames, MtcRate rate) {
  const int64_t day = frames_per_day(rate);
  frames = ((frames % day) + day) % day;
  if (rate == MtcRate::FPS_2997_DROP) {
    const int64_t tens = frames / DROP_FRAMES_PER_TEN_MINUTES;
    const int64_t rest = frames % DROP_FRAMES_PER_TEN_MINUTES;
    // Puts the skipped labels back: 18 for each whole ten minutes, then 2 for each later minute
    // begun. The first minute of a block has 1800 frames and the others 1798, hence the shift by
    // 2: rest 1799 adds nothing, rest 1800 adds 2 and becomes 00:01:00:02.
    frames += 18 * tens + (rest >= 2 ? 2 * ((rest - 2) / DROP_FRAMES_PER_MINUTE) : 0);
  }
  const int64_t fps = nominal_fps(rate);
  SmpteLabel l;
  l.frames = static_cast<int>(frames % fps);
  l.seconds = static_cast<int>(frames / fps % 60);
  l.minutes = static_cast<int>(frames / (fps * 60) % 60);
  l.hours = static_cast<int>(frames / (fps * 3600) % 24);
  return l;
}

uint8_t quarter_frame_byte(const SmpteLabel& l, MtcRate rate, int piece) {
  int nibble = 0;
  switch (piece) {
    case 0:
      nibble = l.frames & 0x0F;
      break;
    case 1:
      nibble = (l.frames >> 4) & 0x01;
      break;
    case 2:
      nibble = l.seconds & 0x0F;
      break;
    case 3:
      nibble = (l.seconds >> 4) & 0x03;
      break;
    case 4:
      nibble = l.minutes & 0x0F;
      break;
    case 5:
      nibble = (l.minutes >> 4) & 0x03;
      break;
    case 6:
      nibble = l.hours & 0x0F;
      break;
    default:
      // The rate code sits above the top bit of the hour: hour 17 at code 2 gives nibble 5, sent
      // as 0x75.
      nibble = ((l.hours >> 4) & 0x01) | (static_cast<int>(rate) << 1);
      break;
  }
  return static_cast<uint8_t>(((piece & 7) << 4) | nibble);
}

std::array<uint8_t, 10> full_frame_message(const SmpteLabel& l, MtcRate rate) {
  return {0xF0,
          0x7F,
          0x7F,
          0x01,
          0x01,
          static_cast<uint8_t>((static_cast<int>(rate) << 5) | (l.hours & 0x1F)),
          static_cast<uint8_t>(l.minutes & 0x3F),
          static_cast<uint8_t>(l.seconds & 0x3F),
          static_cast<uint8_t>(l.frames & 0x1F),
          0xF7};
}

std::optional<MtcTime> parse_full_frame(const uint8_t* b, size_t n) {
  // Any device id (byte 2): 0x7F is "all", but masters also address one device.
  if (n != 10 || b[0] != 0xF0 || b[1] != 0x7F || b[3] != 0x01 || b[4] != 0x01 || b[9] != 0xF7)
    return std::nullopt;
  MtcTime t;
  t.rate = static_cast<MtcRate>((b[5] >> 5) & 0x03);
  t.label = {b[5] & 0x1F, b[6] & 0x3F, b[7] & 0x3F, b[8] & 0x1F};
  // The masks still let through hour 31 or second 63, so ranges are tested here. The frame limit
  // depends on the rate: frame 24 is valid at 25 fps but not at 24.
  if (t.label.hours > 23 || t.label.minutes > 59 || t.label.seconds > 59 ||
      t.label.frames >= nominal_fps(t.rate))
    return std::nullopt;
  return t;
}

}  // namespace morvane::midimux
