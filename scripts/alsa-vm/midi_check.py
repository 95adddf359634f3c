#!/usr/bin/env python3
"""The test machine's MIDI helper: writes the test files and turns a MIDI file, a capture
file, aseqdump's log and amidi's dump into one form, a message a line in upper-case hex
("90 3C 64"), so that the checks compare them with diff.

  midi_check.py notes FILE.mid COUNT [--lead MS] [--channel N] [--hold TICKS]
  midi_check.py sysex FILE.mid SIZE...
  midi_check.py smf FILE.mid                 messages of a MIDI file, in time order
  midi_check.py capture FILE [PORT [SOURCES]] messages a capture file shows for PORT (0-based),
                                             from the sources named (seq,direct,echo,click)
  midi_check.py aseqdump LOG                 messages in aseqdump's log, sysex chunks joined
  midi_check.py amidi LOG                    messages in amidi --dump's log
  midi_check.py hanging FILE                 notes of a message list left sounding
"""
import re
import struct
import sys

TPQ = 480
TEMPO_US = 250000  # 240 beats a minute: a tick is about half a millisecond


def hexline(msg):
    return " ".join("%02X" % b for b in msg)


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def write_smf(path, timed):
    """timed: (tick, message bytes) in time order; one track with the tempo first."""
    body = b"\x00\xff\x51\x03" + TEMPO_US.to_bytes(3, "big")
    now = 0
    for tick, msg in timed:
        body += varlen(tick - now)
        now = tick
        if msg[0] == 0xF0:
            body += b"\xf0" + varlen(len(msg) - 1) + bytes(msg[1:])
        else:
            body += bytes(msg)
    body += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TPQ))
        f.write(b"MTrk" + struct.pack(">I", len(body)) + body)


def ticks_of_ms(ms):
    return ms * 1000 * TPQ // TEMPO_US


def make_notes(path, count, lead_ms=1500, channel=0, hold=12):
    """count messages (rounded down to whole chords): chords of four notes, each note hold
    ticks long, a chord every 40 ticks."""
    timed = []
    tick = ticks_of_ms(lead_ms)
    key = 0
    while len(timed) + 8 <= count:
        chord = [36 + (key + i * 7) % 60 for i in range(4)]
        key += 1
        ons = [(tick, [0x90 | channel, k, 64 + (k % 60)]) for k in chord]
        offs = [(tick + hold, [0x80 | channel, k, 0]) for k in chord]
        timed += ons + offs
        tick += 40
    timed.sort(key=lambda t: t[0])
    write_smf(path, timed)


def make_sysex(path, sizes, lead_ms=1500):
    timed = []
    tick = ticks_of_ms(lead_ms)
    for n, size in enumerate(sizes):
        data = [(n * 7 + i) % 128 for i in range(size - 2)]
        timed.append((tick, [0xF0] + data + [0xF7]))
        tick += ticks_of_ms(400)
    write_smf(path, timed)


def read_smf(path):
    data = open(path, "rb").read()
    pos, events, order = 14, [], 0
    while pos + 8 <= len(data):
        kind, length = data[pos:pos + 4], struct.unpack(">I", data[pos + 4:pos + 8])[0]
        pos += 8
        end = pos + length
        if kind == b"MTrk":
            tick, running = 0, 0
            while pos < end:
                delta = 0
                while True:
                    b = data[pos]
                    pos += 1
                    delta = (delta << 7) | (b & 0x7F)
                    if b < 0x80:
                        break
                tick += delta
                status = data[pos]
                if status == 0xFF:
                    pos += 2
                    n, pos = read_varlen(data, pos)
                    pos += n
                    continue
                if status in (0xF0, 0xF7):
                    n, pos = read_varlen(data, pos + 1)
                    body = list(data[pos:pos + n])
                    pos += n
                    msg = ([0xF0] if status == 0xF0 else []) + body
                else:
                    if status >= 0x80:
                        running = status
                        pos += 1
                    size = 2 if (running & 0xF0) in (0xC0, 0xD0) else 3
                    msg = [running] + list(data[pos:pos + size - 1])
                    pos += size - 1
                events.append((tick, order, msg))
                order += 1
        pos = end
    return [m for _, _, m in sorted(events)]


def read_varlen(data, pos):
    n = 0
    while True:
        b = data[pos]
        pos += 1
        n = (n << 7) | (b & 0x7F)
        if b < 0x80:
            return n, pos


def read_capture(path, port=None, sources=None):
    out = []
    for line in open(path):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split()
        if fields[3] == "END" or (port is not None and int(fields[2]) != port):
            continue
        if sources and fields[0] not in sources:
            continue
        out.append([int(b, 16) for b in fields[3].split("-")])
    return out


ASEQ_PATTERNS = [
    (re.compile(r"Note on\s+(\d+), note (\d+), velocity (\d+)"), lambda c, a, b: [0x90 | c, a, b]),
    (re.compile(r"Note off\s+(\d+), note (\d+), velocity (\d+)"), lambda c, a, b: [0x80 | c, a, b]),
    (re.compile(r"Note off\s+(\d+), note (\d+)$"), lambda c, a: [0x80 | c, a, 0]),
    (re.compile(r"Polyphonic aftertouch\s+(\d+), note (\d+), value (\d+)"),
     lambda c, a, b: [0xA0 | c, a, b]),
    (re.compile(r"Control change\s+(\d+), controller (\d+), value (\d+)"),
     lambda c, a, b: [0xB0 | c, a, b]),
    (re.compile(r"Program change\s+(\d+), program (\d+)"), lambda c, a: [0xC0 | c, a]),
    (re.compile(r"Channel aftertouch\s+(\d+), value (\d+)"), lambda c, a: [0xD0 | c, a]),
    (re.compile(r"Pitch bend\s+(\d+), value (-?\d+)"),
     lambda c, v: [0xE0 | c, (v + 8192) & 0x7F, ((v + 8192) >> 7) & 0x7F]),
]


def read_aseqdump(path):
    out, sysex = [], None
    for line in open(path, errors="replace"):
        line = line.rstrip()
        m = re.match(r"^\s*\d+:\d+\s+(.*)$", line)
        if not m:
            continue
        text = m.group(1)
        if text.startswith("System exclusive"):
            chunk = [int(b, 16) for b in text[len("System exclusive"):].split()]
            if chunk and chunk[0] == 0xF0:
                sysex = []
            if sysex is None:
                continue  # the tail of a message whose start this reader missed
            sysex += chunk
            if sysex and sysex[-1] == 0xF7:
                out.append(sysex)
                sysex = None
            continue
        for pattern, make in ASEQ_PATTERNS:
            p = pattern.search(text)
            if p:
                out.append(make(*[int(g) for g in p.groups()]))
                break
    return out


def read_amidi(path):
    """amidi --dump prints the bytes it reads in hex, a message a line (running status
    indented); split them into messages."""
    text = "".join(re.findall(r"[0-9A-Fa-f]", open(path).read()))
    data = [int(text[i:i + 2], 16) for i in range(0, len(text) - 1, 2)]
    out, i, running = [], 0, 0
    while i < len(data):
        s = data[i]
        if s < 0x80:
            if not running:
                i += 1
                continue
            s = running
        else:
            i += 1
        if s == 0xF0:
            j = i
            while j < len(data) and data[j] != 0xF7:
                j += 1
            out.append([0xF0] + data[i:j + 1])
            i = j + 1
            running = 0
            continue
        running = s if s < 0xF0 else 0
        size = 1 if (s & 0xF0) in (0xC0, 0xD0) else 2
        out.append([s] + data[i:i + size])
        i += size
    return out


def hanging(messages):
    sounding = {}
    for m in messages:
        kind, key = m[0] & 0xF0, (m[0] & 0x0F, m[1] if len(m) > 1 else 0)
        if kind == 0x90 and m[2] > 0:
            sounding[key] = sounding.get(key, 0) + 1
        elif kind == 0x80 or (kind == 0x90 and m[2] == 0):
            sounding[key] = 0
    return sorted(k for k, n in sounding.items() if n > 0)


def read_list(path):
    return [[int(b, 16) for b in line.split()] for line in open(path) if line.strip()]


def main(argv):
    cmd = argv[1]
    if cmd == "notes":
        lead = int(argv[argv.index("--lead") + 1]) if "--lead" in argv else 1500
        channel = int(argv[argv.index("--channel") + 1]) - 1 if "--channel" in argv else 0
        hold = int(argv[argv.index("--hold") + 1]) if "--hold" in argv else 12
        make_notes(argv[2], int(argv[3]), lead, channel, hold)
        return 0
    if cmd == "sysex":
        make_sysex(argv[2], [int(s) for s in argv[3:]])
        return 0
    if cmd == "hanging":
        left = hanging(read_list(argv[2]))
        for channel, key in left:
            print("channel %d key %d still sounding" % (channel + 1, key))
        return 1 if left else 0
    readers = {"smf": read_smf, "aseqdump": read_aseqdump, "amidi": read_amidi}
    if cmd == "capture":
        messages = read_capture(argv[2], int(argv[3]) if len(argv) > 3 else None,
                                argv[4].split(",") if len(argv) > 4 else None)
    else:
        messages = readers[cmd](argv[2])
    for m in messages:
        print(hexline(m))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
