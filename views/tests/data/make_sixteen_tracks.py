#!/usr/bin/env python3
"""Writes sixteen_tracks.mid beside itself: a format-1 MIDI file of a tempo track and sixteen
named tracks, one per channel, each with its program, volume, pan and a few bars of notes (a
different number on each track), for the track sheet's tests and pictures. Standard library
only; the output is the same on every run."""
import os
import struct

TRACKS = [
    ("Piano", "Acoustic Grand", 0), ("Strings", "String Ensemble", 48),
    ("Bass", "Fingered Bass", 33), ("Guitar", "Nylon Guitar", 24),
    ("Organ", "Drawbar Organ", 16), ("Flute", "Flute", 73),
    ("Trumpet", "Trumpet", 56), ("Choir", "Choir Aahs", 52),
    ("Vibes", "Vibraphone", 11), ("Drums", "Standard Kit", 0),
    ("Sax", "Alto Sax", 65), ("Harp", "Orchestral Harp", 46),
    ("Pad", "Warm Pad", 89), ("Clarinet", "Clarinet", 71),
    ("Cello", "Cello", 42), ("Marimba", "Marimba", 12),
]
DIVISION = 480


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def chunk(events):
    """events: (absolute tick, bytes) in time order; an End of Track follows the last."""
    data, now = b"", 0
    for tick, msg in events:
        data += vlq(tick - now) + msg
        now = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def text(kind, s):
    raw = s.encode("ascii")
    return bytes([0xFF, kind]) + vlq(len(raw)) + raw


def conductor():
    tempo = 500000  # 120 BPM
    return chunk([(0, b"\xff\x58\x04\x04\x02\x18\x08"),
                  (0, b"\xff\x51\x03" + tempo.to_bytes(3, "big"))])


def track(index, name, instrument, program):
    ch = index
    ev = [(0, text(0x03, name)), (0, text(0x04, instrument)), (0, bytes([0xFF, 0x20, 1, ch])),
          (0, bytes([0xC0 | ch, program])), (0, bytes([0xB0 | ch, 7, 90 + index % 4 * 10])),
          (0, bytes([0xB0 | ch, 10, 16 + index * 6]))]
    notes = 8 + index * 3
    base = 36 if ch == 9 else 48 + (index * 5) % 24
    step = DIVISION // 2
    for n in range(notes):
        t = n * step
        key = base + (n * 7 + index) % 12
        ev.append((t, bytes([0x90 | ch, key, 70 + n % 40])))
        ev.append((t + step - 10, bytes([0x80 | ch, key, 0])))
    ev.sort(key=lambda e: e[0])
    return chunk(ev)


def main():
    body = conductor() + b"".join(track(i, *t) for i, t in enumerate(TRACKS))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(TRACKS) + 1, DIVISION)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sixteen_tracks.mid")
    with open(path, "wb") as f:
        f.write(header + body)


if __name__ == "__main__":
    main()
