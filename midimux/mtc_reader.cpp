/*
 * Nibbles collect under a bit mask, and piece 7 turns a full mask into a label that is
 * range-checked and then sets the base frame. Between such labels the time runs on from that base.
 * full_frame() sets the base but leaves the reader unlocked, so quarter_frame() returns nothing
 * until a whole run is in.
 */
#include "midimux/mtc_reader.h"

namespace morvane::midimux {

void MtcReader::reset() {
  mask_ = 0;
  last_piece_ = -1;
  locked_ = false;
}

std::optional<MtcReading> MtcReader::quarter_frame(uint8_t data) {
  const int piece = (data >> 4) & 0x07;
  // After piece 3, piece 2 matches, since (3 + 7) % 8 is 2.
  if (last_piece_ >= 0 && piece == (last_piece_ + 7) % 8) {  // running backwards
    ++faults_;
    reset();
    return std::nullopt;
  }
  const bool in_order = last_piece_ >= 0 && piece == (last_piece_ + 1) % 8;
  const bool new_run = last_piece_ < 0 || piece <= last_piece_;
  // A piece number that does not rise starts a new run even when piece 0 was lost: 7 then 1 still
  // adds two frames.
  if (locked_ && new_run) base_frames_ += 2;
  // A run with a lost piece is not assembled: 0x100 marks it incomplete.
  mask_ = piece == 0 ? 0 : in_order ? mask_ : 0x100;
  nibbles_[piece] = data & 0x0F;
  mask_ |= 1u << piece;
  last_piece_ = piece;
  bool jumped = false;
  if (piece == 7 && mask_ == 0xFF) {
    const MtcRate rate = static_cast<MtcRate>((nibbles_[7] >> 1) & 0x03);
    const SmpteLabel label{nibbles_[6] | ((nibbles_[7] & 0x01) << 4),
                           nibbles_[4] | (nibbles_[5] << 4), nibbles_[2] | (nibbles_[3] << 4),
                           nibbles_[0] | (nibbles_[1] << 4)};
    if (label.hours > 23 || label.minutes > 59 || label.seconds > 59 ||
        label.frames >= nominal_fps(rate)) {
      ++faults_;
      reset();
      return std::nullopt;
    }
    const int64_t frames = label_to_frames(label, rate);
    // The base was already advanced at the start of this run, so steady code gives equal frames
    // here.
    jumped = locked_ && (frames != base_frames_ || rate != rate_);
    base_frames_ = frames;
    rate_ = rate;
    locked_ = true;
  }
  if (!locked_) return std::nullopt;
  return MtcReading{base_frames_ * 4 + piece, rate_, jumped};
}

MtcReading MtcReader::full_frame(const MtcTime& time) {
  reset();
  rate_ = time.rate;
  base_frames_ = label_to_frames(time.label, time.rate);
  return MtcReading{base_frames_ * 4, rate_, true};
}

}  // namespace morvane::midimux
