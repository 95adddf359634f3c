// The song dump.
#include "song/song_dump.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace morvane::song {

namespace {

// Stops at the first zero byte or after max bytes, so a fixed-size field filled to its end needs
// no terminator. Quotes, backslashes, control bytes and bytes from 0x7F up become hex escapes: a
// quote inside a name prints as \x22, and a line break can't split the item.
std::string quoted(const char* text, size_t max) {
  std::string out = "\"";
  for (size_t i = 0; i < max && text[i]; ++i) {
    // As a plain signed char, a byte from 0x80 up would be negative, fail the range test for the
    // wrong reason and print as more than two hex digits.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

// format must turn one byte into exactly two characters, as two[] has room for those and the
// terminator. Callers pass it to choose lower or upper case digits.
std::string hex_bytes(const uint8_t* bytes, size_t n, const char* format) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, format, bytes[i]);
    out += two;
  }
  return out;
}

void dump_seqinfo(const SeqInfo& s, std::ostream& out) {
  const auto field = [&](const char* name, uint32_t value) {
    out << "seqinfo " << name << ' ' << value << '\n';
  };
  // Bytes without a field of their own are dumped raw under their offset, so two songs that differ
  // only there still differ in the text.
  const auto unused = [&](int offset, const uint8_t* bytes, size_t n) {
    out << "seqinfo unused@" << offset << ' ' << hex_bytes(bytes, n, "%02x") << '\n';
  };
  field("tempo", s.tempo);
  field("tempo_min", s.tempo_min);
  field("tempo_max", s.tempo_max);
  field("beats", s.beats);
  field("beat_unit", s.beat_unit);
  field("leadin_beats", s.leadin_beats);
  field("leadin_record", s.leadin_record);
  field("leadin_play", s.leadin_play);
  field("auto_rewind", s.auto_rewind);
  field("start_on", s.start_on);
  field("stop_on", s.stop_on);
  field("start_time", s.start_time);
  field("stop_time", s.stop_time);
  field("click_record", s.click_record);
  field("click_play", s.click_play);
  field("click_accent", s.click_accent);
  field("click_sound", s.click_sound);
  unused(38, s.unused_38, sizeof s.unused_38);
  out << "seqinfo rec_chans ";
  for (uint16_t c : s.rec_chans) out << (c ? '1' : '0');
  out << '\n';
  field("overdub", s.overdub);
  field("echo", s.echo);
  field("resolution", s.resolution);
  field("key", s.key);
  unused(86, s.unused_86, sizeof s.unused_86);
  field("word_118", s.word_118);
  field("word_120", s.word_120);
  field("chase", s.chase);
  field("zero_ctrls", s.zero_ctrls);
  field("send_patch", s.send_patch);
  field("send_volume", s.send_volume);
  field("send_pan", s.send_pan);
  field("punch_on", s.punch_on);
  field("punch_in", s.punch_in);
  field("punch_out", s.punch_out);
  field("record_tempo", s.record_tempo);
  field("follow_track", s.follow_track);
  unused(146, s.unused_146, sizeof s.unused_146);
}

// Compares the whole record byte for byte with the defaults for this track number. selected is
// copied over first, so being selected is not by itself a reason to list a track.
bool settings_differ(const TrkInfo& t, int track) {
  TrkInfo reset = default_trkinfo(track);
  reset.selected = t.selected;
  return std::memcmp(&reset, &t, sizeof t) != 0;
}

// Time and status come first in hex, then what the kind of event calls for: two data bytes, or for
// sysex the length and the chain's bytes, or nothing for the end record. A note-on at 480 with
// pitch 60 and velocity 100 gives 000001E0 90 3C 64.
void dump_event(const Song& song, const Event& e, std::ostream& out) {
  char line[32];
  std::snprintf(line, sizeof line, "  %08X %02X", static_cast<unsigned>(e.time), e.status);
  out << line;
  if (e.is_sysex()) {
    const uint16_t ref = e.sysex_ref();
    // A reference outside the store, 0 included, yields an empty vector, so the event prints
    // length 0 and no data instead of reading past the blocks.
    const std::vector<uint8_t> bytes =
        song.sysex.valid(ref) ? song.sysex.bytes(ref) : std::vector<uint8_t>{};
    std::snprintf(line, sizeof line, " %zX", bytes.size());
    out << line;
    if (!bytes.empty()) out << ' ' << hex_bytes(bytes.data(), bytes.size(), "%02X");
  } else if (!e.is_end()) {
    std::snprintf(line, sizeof line, " %02X %02X", e.data1, e.data2);
    out << line;
  }
  out << '\n';
}

void dump_track(const Song& song, int track, std::ostream& out) {
  const TrkInfo& t = song.trkinfo[track];
  out << "track " << track + 1 << '\n';
  const std::pair<const char*, int> fields[] = {
      {"chan", t.chan},         {"port", t.port},    {"status", t.status}, {"patch", t.patch},
      {"selected", t.selected}, {"mode", t.mode},    {"pan", t.pan},       {"bank", t.bank},
      {"pitch", t.pitch},       {"volume", t.volume}};
  for (const auto& [name, value] : fields) out << "  " << name << ' ' << value << '\n';
  out << "  name " << quoted(t.name, sizeof t.name) << '\n';
  out << "  links ";
  // The first zero slot ends the list: links 3, 7, 0 print as 3,7 and an empty list as a dash.
  if (t.links[0] == 0) out << '-';
  for (int i = 0; i < LINK_SLOTS && t.links[i] != 0; ++i) out << (i ? "," : "") << t.links[i];
  out << '\n';
  out << "  link_pos " << t.link_pos << '\n';
  out << "  instrument " << quoted(t.instrument, sizeof t.instrument) << '\n';
  const PatInfo& p = song.patinfo[track];
  // num_events includes the end record, so it must be at least 1 here. The count printed leaves
  // that record out, but the loop below still prints it, which shows where the track ends.
  out << "  events " << p.num_events - 1 << '\n';
  for (uint32_t i = 0; i < p.num_events; ++i) dump_event(song, p.block[i], out);
}

}  // namespace

void dump_song(const Song& song, std::ostream& out) {
  out << "resolution " << song.seqinfo.resolution << '\n';
  dump_seqinfo(song.seqinfo, out);
  for (const MeterEntry& m : song.metermap)
    out << "metermap " << m.bar << ' ' << m.beats << ' ' << m.beat_unit << '\n';
  out << "conductor_count " << song.conductor_count << '\n';
  // Two status digits and two numbers of ten digits make 35 characters with the line break, so the
  // terminator still fits.
  char line[40];
  for (uint32_t i = 0; i < song.conductor_count; ++i) {
    const ConductorRecord& r = song.conductor()[i];
    std::snprintf(line, sizeof line, "conductor %02X %u %u\n", r.status,
                  static_cast<unsigned>(r.time), static_cast<unsigned>(r.value));
    out << line;
  }
  for (int i = 0; i < song.bookmarks.count; ++i) {
    const Bookmark& b = song.bookmarks.records[i];
    out << "bookmark " << quoted(b.name, sizeof b.name) << ' ' << b.time << '\n';
  }
  out << "instrument_db " << quoted(song.instrument_db_name.c_str(), song.instrument_db_name.size())
      << '\n';
  // An empty track with default settings is left out, even when it is selected. An event count of
  // 1 means only the end record.
  for (int t = 0; t < NUM_TRACKS; ++t)
    if (song.patinfo[t].num_events > 1 || settings_differ(song.trkinfo[t], t))
      dump_track(song, t, out);
}

std::string dump_song(const Song& song) {
  std::ostringstream out;
  dump_song(song, out);
  return out.str();
}

}  // namespace morvane::song
