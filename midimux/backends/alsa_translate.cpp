// Channel messages map one to one onto sequencer events; pitch bend is centred on 0 there and
// on 8192 on the wire.
#include "midimux/backends/alsa_translate.h"

namespace morvane::midimux {

// Missing data bytes are read as 0 and the length is judged only after the event is filled, so ev
// means something only when the result is true. Clearing it first keeps nothing of an earlier
// message.
bool midi_to_alsa(const uint8_t* b, size_t n, snd_seq_event_t& ev) {
  snd_seq_ev_clear(&ev);
  if (n == 0) return false;
  const uint8_t ch = b[0] & 0x0F;
  const uint8_t d1 = n > 1 ? b[1] : 0, d2 = n > 2 ? b[2] : 0;
  switch (b[0] & 0xF0) {
    case 0x80:
      snd_seq_ev_set_noteoff(&ev, ch, d1, d2);
      return n >= 3;
    case 0x90:
      snd_seq_ev_set_noteon(&ev, ch, d1, d2);
      return n >= 3;
    case 0xA0:
      snd_seq_ev_set_keypress(&ev, ch, d1, d2);
      return n >= 3;
    case 0xB0:
      snd_seq_ev_set_controller(&ev, ch, d1, d2);
      return n >= 3;
    case 0xC0:
      snd_seq_ev_set_pgmchange(&ev, ch, d1);
      return n >= 2;
    case 0xD0:
      snd_seq_ev_set_chanpress(&ev, ch, d1);
      return n >= 2;
    case 0xE0:
      // The low seven bits come first: data bytes 00 40 give 64 << 7 = 8192, hence 0, the centre.
      // The range is -8192 to 8191.
      snd_seq_ev_set_pitchbend(&ev, ch, (d1 | d2 << 7) - 8192);
      return n >= 3;
    default:
      break;
  }
  // The event keeps a pointer to b, not a copy. A lone F0 falls through and ends as false.
  if (b[0] == 0xF0 && n >= 2) {
    snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(n), const_cast<uint8_t*>(b));
    return true;
  }
  // Sync: the events ALSA's own MIDI decoder makes of these bytes.
  switch (b[0]) {
    case 0xF1:
      ev.type = SND_SEQ_EVENT_QFRAME;
      ev.data.control.value = d1;
      return n >= 2;
    case 0xF2:
      ev.type = SND_SEQ_EVENT_SONGPOS;
      // Fourteen bits, low part first and not centred: 10 02 gives 16 + 256 = 272.
      ev.data.control.value = d1 | (d2 << 7);
      return n >= 3;
    case 0xF8:
      ev.type = SND_SEQ_EVENT_CLOCK;
      return true;
    case 0xFA:
      ev.type = SND_SEQ_EVENT_START;
      return true;
    case 0xFB:
      ev.type = SND_SEQ_EVENT_CONTINUE;
      return true;
    case 0xFC:
      ev.type = SND_SEQ_EVENT_STOP;
      return true;
    default:
      // Also reached by other system statuses, such as F6 or FE, and by a message that starts with
      // a data byte.
      return false;
  }
}

void alsa_to_midi(const snd_seq_event_t& ev, std::vector<uint8_t>& out) {
  const auto& note = ev.data.note;
  const auto& ctl = ev.data.control;
  // Masks the data to seven bits, so that no value can pass for a status byte. The status itself
  // is not masked; two is false for messages with one data byte.
  auto put = [&](int status, int d1, int d2, bool two) {
    out.push_back(static_cast<uint8_t>(status));
    out.push_back(static_cast<uint8_t>(d1 & 0x7F));
    if (two) out.push_back(static_cast<uint8_t>(d2 & 0x7F));
  };
  switch (ev.type) {
    case SND_SEQ_EVENT_NOTEON:
      put(0x90 | note.channel, note.note, note.velocity, true);
      break;
    case SND_SEQ_EVENT_NOTEOFF:
      put(0x80 | note.channel, note.note, note.velocity, true);
      break;
    case SND_SEQ_EVENT_KEYPRESS:
      put(0xA0 | note.channel, note.note, note.velocity, true);
      break;
    case SND_SEQ_EVENT_CONTROLLER:
      put(0xB0 | ctl.channel, ctl.param, ctl.value, true);
      break;
    case SND_SEQ_EVENT_PGMCHANGE:
      put(0xC0 | ctl.channel, ctl.value, 0, false);
      break;
    case SND_SEQ_EVENT_CHANPRESS:
      put(0xD0 | ctl.channel, ctl.value, 0, false);
      break;
    case SND_SEQ_EVENT_PITCHBEND: {
      // Undoes the centring: a value of 100 becomes 8292, sent as 64 (hex) and then 40 (hex).
      const int v = ctl.value + 8192;
      put(0xE0 | ctl.channel, v & 0x7F, (v >> 7) & 0x7F, true);
      break;
    }
    case SND_SEQ_EVENT_QFRAME:
      put(0xF1, ctl.value, 0, false);
      break;
    case SND_SEQ_EVENT_SONGPOS:
      put(0xF2, ctl.value & 0x7F, (ctl.value >> 7) & 0x7F, true);
      break;
    case SND_SEQ_EVENT_CLOCK:
      out.push_back(0xF8);
      break;
    case SND_SEQ_EVENT_START:
      out.push_back(0xFA);
      break;
    case SND_SEQ_EVENT_CONTINUE:
      out.push_back(0xFB);
      break;
    case SND_SEQ_EVENT_STOP:
      out.push_back(0xFC);
      break;
    case SND_SEQ_EVENT_SYSEX: {
      const auto* p = static_cast<const uint8_t*>(ev.data.ext.ptr);
      // Copied unchanged and unmasked, framing bytes included where the event carries them,
      // because the data belongs to the event's buffer.
      out.insert(out.end(), p, p + ev.data.ext.len);
      break;
    }
    // Leaves out as it was; the input reader takes empty bytes as nothing to pass on.
    default:
      break;
  }
}

}  // namespace morvane::midimux
