// MIDI messages to ALSA sequencer events and back: plain functions, so tests check them
// without a sound device.
#pragma once

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::midimux {

// Fills the event's type and data for one whole message (sysex included, pointing at bytes,
// which must outlive the event). False for a message the sequencer has no event for.
bool midi_to_alsa(const uint8_t* bytes, size_t n, snd_seq_event_t& ev);

// The MIDI bytes of an input event, appended to out; nothing for event types that are not
// MIDI messages (port subscriptions, echoes ...). A sysex event may be part of a message.
void alsa_to_midi(const snd_seq_event_t& ev, std::vector<uint8_t>& out);

}  // namespace morvane::midimux
