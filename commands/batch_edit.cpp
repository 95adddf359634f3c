// The batch edit: options into the dialogs' settings, then the menu command.
#include "commands/batch_edit.h"

#include <array>
#include <cctype>

#include "commands/batch_options.h"
#include "commands/key_signature.h"
#include "commands/quantize.h"
#include "commands/song_time.h"
#include "commands/tempo_meter.h"
#include "commands/track_commands.h"
#include "commands/transforms.h"
#include "song/CONDUCT.h"
#include "song/text.h"

namespace morvane::commands {

namespace {

// Runs one named edit on the song: options become dialog settings in the command context, then the
// menu command acts on them. batch_edit finds the operation in OPERATIONS, parses the options and
// applies tracks, regions and filter before it calls the handler, since commands work on that
// selection. The helpers and handlers share this struct; they read options through it and leave
// the message for a bad one in error. Asking for an option also marks it used, which lets
// batch_edit reject leftovers once the command is done.
struct Batch {
  CommandContext& ctx;
  const song::KeyTables& keys;
  BatchOptions& options;
  std::string& error;
  Song& song() { return ctx.song; }
};

// The constant false lets a helper write "return fail(...)". Handlers returning int write "return
// fail(...), BATCH_USAGE" instead: the comma stores the message and discards the false.
bool fail(Batch& b, std::string message) {
  b.error = std::move(message);
  return false;
}

// A number option into target, when given; the dialog's own range check comes later.
template <class T>
bool number(Batch& b, std::string_view name, T& target, int64_t low, int64_t high) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const auto v = parse_number(*text);
  // The bounds also protect the cast below. With 0xFFFF as high for a 16-bit field, 70000 is
  // refused here instead of wrapping to 4464.
  if (!v || *v < low || *v > high) return fail(b, std::string(name) + ": not a number here");
  target = static_cast<T>(*v);
  return true;
}

// Stores the index of the matching name, so the order of names must follow the numbering of the
// target setting. Without the option the target keeps its value.
template <class T>
bool word(Batch& b, std::string_view name, T& target, std::span<const std::string_view> names) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const int i = choose(*text, names);
  if (i < 0) return fail(b, std::string(name) + ": unknown value '" + *text + "'");
  target = static_cast<T>(i);
  return true;
}

// The conversion uses the song's meter map as it stands at the call, so the same text can give
// other ticks after a meter edit.
std::optional<uint32_t> position_ticks(Batch& b, std::string_view text) {
  const auto p = parse_position(text);
  if (!p) return std::nullopt;
  return song::bbt_to_ticks(b.song(), *p);
}

// Without --tracks the song's own selection stands. A list replaces it entirely, and only after it
// has parsed, so a bad list changes no selection.
bool tracks(Batch& b) {
  const auto text = b.options.value("--tracks");
  if (!text) return true;
  const auto list = parse_tracks(*text);
  if (!list || list->empty()) return fail(b, "--tracks: give track numbers such as 1,3-5");
  for (auto& info : b.song().trkinfo) info.selected = 0;
  for (int t : *list) b.song().trkinfo[t].selected = 1;
  // The first track as typed becomes current, not the lowest: "3,1" makes index 2 current.
  b.song().cur_track = list->front();
  return true;
}

// The option may be repeated, and each one adds a region to those the song already has. Regions
// before a malformed one have already been added when this returns false.
bool regions(Batch& b) {
  for (const std::string& r : b.options.values("--region")) {
    const auto ends = split(r, '-');
    // Numbers in a position are not negative, so a valid region has exactly one dash:
    // "1:1:0-3:1:0" splits into two ends.
    const auto from = ends.size() == 2 ? position_ticks(b, ends[0]) : std::nullopt;
    const auto to = ends.size() == 2 ? position_ticks(b, ends[1]) : std::nullopt;
    if (!from || !to) return fail(b, "--region: give BAR:BEAT:TICK-BAR:BEAT:TICK");
    song::add_region(b.song(), *from, *to);
  }
  return true;
}

// Reads REL[:A[:B]]. Operands left out keep their value in c: "greater-than:64" sets the relation
// and a, and leaves b alone.
bool condition(Batch& b, std::string_view name, song::Condition& c, bool pitches) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const auto parts = split(*text, ':');
  const auto relation = parse_relation(parts[0]);
  if (!relation || parts.size() > 3) return fail(b, std::string(name) + ": give REL[:A[:B]]");
  // The relation is written before the operands are checked, so c can be half changed on failure.
  // Callers therefore pass a working copy.
  c.relation = *relation;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::optional<int64_t> v = parse_number(parts[i]);
    // For pitches the note parser replaces the plain number. It takes names as well as numbers,
    // but refuses numbers outside the note table.
    if (pitches) {
      const auto p = parse_pitch(b.keys.note_names, parts[i], song::NOTE_NAME_COUNT);
      v = p ? std::optional<int64_t>(*p) : std::nullopt;
    }
    if (!v || *v < -0x80000000LL || *v > 0x7FFFFFFF)
      return fail(b, std::string(name) + ": '" + std::string(parts[i]) + "' is not a value");
    (i == 1 ? c.a : c.b) = static_cast<int32_t>(*v);
  }
  return true;
}

// --filter-beat FROM:TO:WINDOW turns the beat test on.
bool filter_beat(Batch& b, song::EventFilter& entered) {
  const auto beat = b.options.value("--filter-beat");
  if (!beat) return true;
  const auto parts = split(*beat, ':');
  // Malformed or missing parts become -1, which the one range check below refuses. "1:3:20"
  // passes, while "1:3" leaves to and window at -1 and fails.
  const int64_t from = parse_number(parts[0]).value_or(-1);
  const int64_t to = parts.size() == 3 ? parse_number(parts[1]).value_or(-1) : -1;
  const int64_t window = parts.size() == 3 ? parse_number(parts[2]).value_or(-1) : -1;
  if (from < 1 || to < 1 || from > 32 || to > 32 || window < 0 || window > 9999)
    return fail(b, "--filter-beat: give FROM:TO:WINDOW");
  entered.beat_on = true;
  entered.beat_from = static_cast<int16_t>(from);
  entered.beat_to = static_cast<int16_t>(to);
  entered.window = static_cast<int16_t>(window);
  return true;
}

bool filter(Batch& b) {
  static constexpr std::string_view KINDS[] = {
      "all",        "notes",          "after-touch",    "key-after-touch",
      "pitch-bend", "program-change", "control-change", "system-ex"};
  // Without filter options the filter stays as the program starts with it, as if its dialog
  // had never been opened.
  bool given = false;
  for (std::string_view name : {"--filter-kind", "--filter-data1", "--filter-data2",
                                "--filter-duration", "--filter-channel", "--filter-beat"})
    given = b.options.value(name).has_value() || given;
  if (!given) return true;
  // All changes go into this copy. The active filter is left to filter_store at the end, so a bad
  // option cannot leave it half edited.
  song::EventFilter entered = b.ctx.state.filter;
  int kind = entered.kind;
  if (!word(b, "--filter-kind", kind, KINDS)) return false;
  // Choosing the kind comes before the conditions are read, so the values given in the options
  // have the last word.
  if (kind != entered.kind) song::filter_choose_kind(entered, kind);
  // For these two kinds --filter-data1 is a pitch and may be a note name.
  const bool pitches = kind == song::FILTER_NOTES || kind == song::FILTER_KEY_AFTER_TOUCH;
  // condition() works on signed 32-bit operands, while the stored duration has an unsigned b.
  // Clearing the top bit keeps b from turning negative in the cast: 0xFFFFFFFF becomes 0x7FFFFFFF.
  song::Condition duration{entered.duration.relation, entered.duration.a,
                           static_cast<int32_t>(entered.duration.b & 0x7FFFFFFF)};
  if (!condition(b, "--filter-data1", entered.data1, pitches) ||
      !condition(b, "--filter-data2", entered.data2, false) ||
      !condition(b, "--filter-duration", duration, false) ||
      !condition(b, "--filter-channel", entered.channel, false))
    return false;
  entered.duration = {duration.relation, static_cast<uint16_t>(duration.a),
                      static_cast<uint32_t>(duration.b)};
  if (!filter_beat(b, entered)) return false;
  if (!song::filter_store(b.song(), b.ctx.state.filter, entered)) return fail(b, "");
  return true;
}

// Commands return nonzero for done and zero when they refused or stopped.
int status(int ok) {
  return ok ? BATCH_DONE : BATCH_REFUSED;
}

int run_quantize(Batch& b) {
  static constexpr std::string_view GRIDS[] = {"32", "32t", "16", "16t", "8", "8t",
                                               "4",  "4t",  "2",  "2t",  "1"};
  static constexpr std::string_view METHODS[] = {"coherent", "note-on", "duration"};
  QuantizeSettings& q = b.ctx.state.quantize;
  if (const auto grid = b.options.value("--grid")) {
    // Names are tried before ticks, so "8" picks the eighth-note entry, index 4, and not a grid of
    // 8 ticks. "120" matches no name and becomes GRID_OTHER with 120 ticks; "+8" does the same
    // with 8.
    const int i = choose(*grid, GRIDS);
    const auto ticks = parse_number(*grid);
    if (i >= 0) {
      q.grid_choice = i;
    } else if (ticks && *ticks >= 0 && *ticks <= 0xFFFF) {
      q.grid_choice = GRID_OTHER;
      q.other_grid = static_cast<uint16_t>(*ticks);
    } else {
      return fail(b, "--grid: a note value (8, 16T ...) or ticks"), BATCH_USAGE;
    }
  }
  // An option not given leaves its setting as the context holds it, so values from an earlier run
  // in the same context carry over.
  if (!number(b, "--strength", q.strength, 0, 0xFFFF) || !word(b, "--method", q.method, METHODS))
    return BATCH_USAGE;
  return status(Quantize(b.ctx));
}

int run_swing(Batch& b) {
  static constexpr std::string_view BEATS[] = {"half", "quarter", "eighth"};
  SwingSettings& s = b.ctx.state.swing;
  if (!number(b, "--percent", s.percent, 0, 0xFFFF) || !word(b, "--beat", s.beat, BEATS))
    return BATCH_USAGE;
  return status(Swing(b.ctx));
}

int run_humanize(Batch& b) {
  HumanizeSettings& h = b.ctx.state.humanize;
  // open() has to come before the options are read, so that nothing it sets can overwrite them.
  h.open();
  if (!number(b, "--velocity-range", h.velocity, 0, 0xFFFF) ||
      !number(b, "--position-range", h.position, 0, 0xFFFF) ||
      !number(b, "--duration-range", h.duration, 0, 0xFFFF))
    return BATCH_USAGE;
  return status(Humanize(b.ctx));
}

int run_slide(Batch& b) {
  SlideSettings& s = b.ctx.state.slide;
  // Starts from the defaults, so a distance or direction from an earlier run in this context is
  // not added to this one.
  s = SlideSettings{};
  if (!number(b, "--bars", s.bars, 0, 0xFFFF) || !number(b, "--beats", s.beats, 0, 0xFFFF) ||
      !number(b, "--ticks", s.ticks, 0, 0xFFFF))
    return BATCH_USAGE;
  s.reverse = b.options.flag("--reverse");
  return status(Slide(b.ctx));
}

int run_length(Batch& b) {
  LengthSettings& l = b.ctx.state.length;
  l.open();
  if (!number(b, "--time", l.time, 0, 0xFFFF) || !number(b, "--duration", l.duration, 0, 0xFFFF))
    return BATCH_USAGE;
  return status(Length(b.ctx));
}

int run_rechannel(Batch& b) {
  RechannelSettings& r = b.ctx.state.rechannel;
  r.open();
  if (!number(b, "--channel", r.channel, 0, 0xFFFF)) return BATCH_USAGE;
  return status(Rechannel(b.ctx));
}

// Both ends are below 128, so they fit the 8-bit fields. Neither field is written until a split
// gives two valid pitches.
bool pitch_range(Batch& b, std::string_view name, uint8_t& low, uint8_t& high) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const auto ends = split(*text, '-');
  // A name such as "C-2" holds a dash itself: try every split point.
  for (size_t at = text->find('-'); at != std::string::npos; at = text->find('-', at + 1)) {
    // "C-2-G3" is tried first as "C" with "2-G3", then as "C-2" with "G3". The first split whose
    // two halves both parse wins.
    const auto l = parse_pitch(b.keys.note_names, std::string_view(*text).substr(0, at), 128);
    const auto h = parse_pitch(b.keys.note_names, std::string_view(*text).substr(at + 1), 128);
    if (l && h) {
      low = static_cast<uint8_t>(*l);
      high = static_cast<uint8_t>(*h);
      return true;
    }
  }
  return fail(b, std::string(name) + ": give LOW-HIGH as note names or numbers");
}

int run_transpose(Batch& b) {
  TransposeSettings& t = b.ctx.state.transpose;
  const bool amount = b.options.value("--amount").has_value();
  const bool range = b.options.value("--from") || b.options.value("--to");
  if (amount && range) return fail(b, "give --amount or --from/--to, not both"), BATCH_USAGE;
  // With neither kind of option the mode stays as the settings hold it. Otherwise the option given
  // decides it: --from or --to turns the range on, --amount turns it off.
  if (amount || range) t.use_range = range;
  if (!number(b, "--amount", t.amount, -0x8000, 0x7FFF) ||
      !pitch_range(b, "--from", t.from_low, t.from_high) ||
      !pitch_range(b, "--to", t.to_low, t.to_high))
    return BATCH_USAGE;
  return status(Transpose(b.ctx));
}

// Reads one end of the remap. kind and controller are written only after the whole text has
// passed, so a refused option leaves the settings alone.
bool remap_end(Batch& b, std::string_view name, int& kind, uint8_t& controller) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const auto parts = split(*text, ':');
  static constexpr std::string_view KINDS[] = {"controller", "after-touch", "pitch-bend"};
  const int k = choose(parts[0], KINDS);
  const bool with_number = parts.size() == 2;
  const int64_t c = with_number ? parse_number(parts[1]).value_or(-1) : 0;
  // A controller needs its number and the other kinds take none: "controller:7" passes,
  // "controller" alone and "pitch-bend:1" do not. A number that does not parse becomes -1 and
  // fails here too.
  if (k < 0 || (k == REMAP_CONTROLLER) != with_number || c < 0 || c > 255)
    return fail(b, std::string(name) + ": give controller:N, after-touch or pitch-bend");
  kind = k;
  if (with_number) controller = static_cast<uint8_t>(c);
  return true;
}

int run_remap(Batch& b) {
  RemapSettings& r = b.ctx.state.remap;
  if (!remap_end(b, "--source", r.source, r.source_controller) ||
      !remap_end(b, "--destination", r.destination, r.destination_controller))
    return BATCH_USAGE;
  return status(Remap(b.ctx));
}

int run_cut(Batch& b) {
  return status(song::cut_command(b.song(), b.ctx.state.clipboard, b.ctx.state.filter, b.ctx.undo));
}
int run_clear(Batch& b) {
  return status(song::clear_command(b.song(), b.ctx.state.filter, b.ctx.undo));
}
int run_delete(Batch& b) {
  return status(song::delete_command(b.song(), b.ctx.state.filter, b.ctx.undo));
}

// The caller must pass track as 0. number() accepts nothing below 1, so a 0 afterwards means the
// option was missing. On success the result is 0-based: "5" gives 4.
bool destination(Batch& b, int& track) {
  if (!number(b, "--destination", track, 1, song::NUM_TRACKS)) return false;
  if (track == 0) return fail(b, "--destination: give the destination track, 1-64");
  --track;
  return true;
}

// Copy from the tracks and regions given, then paste onto the destination.
int run_paste(Batch& b) {
  PasteSettings& p = b.ctx.state.paste;
  p.open();
  int track = 0;
  // Without --at the paste goes to tick 0, the start of the song.
  uint32_t at = 0;
  if (const auto text = b.options.value("--at")) {
    const auto t = position_ticks(b, *text);
    if (!t) return fail(b, "--at: give BAR:BEAT:TICK"), BATCH_USAGE;
    at = *t;
  }
  if (!number(b, "--repeats", p.repeats, 0, 0xFFFF) || !destination(b, track)) return BATCH_USAGE;
  p.merge = b.options.flag("--merge");
  // The settings are checked before the copy, so refused ones leave the clipboard alone.
  if (!p.check(*b.song().host) ||
      !song::copy_to_clipboard(b.song(), b.ctx.state.clipboard, b.ctx.state.filter))
    return BATCH_REFUSED;
  // The copy above reads the source selection, so the destination may be selected only now; done
  // earlier, the destination itself would be copied.
  song::select_only(b.song(), track);
  return status(
      song::paste_command(b.song(), b.ctx.state.clipboard, at, p.merge, p.repeats, b.ctx.undo));
}

// Taking the command as a template argument gives each one its own plain function, which is what
// the run pointer in OPERATIONS needs.
template <int (*Command)(CommandContext&, int)>
int run_to_destination(Batch& b) {
  int track = 0;
  if (!destination(b, track)) return BATCH_USAGE;
  return status(Command(b.ctx, track));
}

int run_erase(Batch& b) {
  return status(erase_tracks(b.ctx));
}
int run_kill(Batch& b) {
  return status(kill_tracks(b.ctx));
}

int run_strip(Batch& b) {
  static constexpr std::string_view KINDS[] = {
      "note",           "channel-after-touch", "key-after-touch", "pitch-bend",
      "control-change", "program-change",      "system-exclusive"};
  StripSettings& s = b.ctx.state.strip;
  if (!word(b, "--event", s.kind, KINDS)) return BATCH_USAGE;
  if (const auto c = b.options.value("--channel")) {
    const auto n = parse_number(*c);
    // Channel 0 stands for all channels. choose ignores case, so "ALL" and "all" both match; any
    // other text must be a number from 1 to 16.
    if (choose(*c, std::array<std::string_view, 1>{"all"}) == 0) {
      s.channel = 0;
    } else if (n && *n >= 1 && *n <= 16) {
      s.channel = static_cast<uint16_t>(*n);
    } else {
      return fail(b, "--channel: ALL or 1-16"), BATCH_USAGE;
    }
  }
  return status(strip_tracks(b.ctx));
}

int run_insert_time(Batch& b) {
  return status(insert_time(b.ctx));
}
int run_delete_time(Batch& b) {
  return status(delete_time(b.ctx));
}

int run_key(Batch& b) {
  const auto text = b.options.value("--key");
  if (!text)
    return fail(b, "--key: give 0-14 or a name such as \"Eb Major / C minor\""), BATCH_USAGE;
  int key = -1;
  const auto names = key_names(*b.song().host);
  for (size_t k = 0; k < names.size(); ++k)
    if (song::equal_ignoring_case(names[k], *text)) key = static_cast<int>(k);
  // Runs after the name search, and any text that is a number decides the key. One out of range
  // sets -1 and so ends in the usage error below.
  if (const auto n = parse_number(*text))
    key = *n >= 0 && *n < song::KEY_COUNT ? static_cast<int>(*n) : -1;
  if (key < 0) return fail(b, "--key: give 0-14 or a key's name"), BATCH_USAGE;
  // These tables live only for this call. The caller's tables are reached through a const
  // reference and stay as they are.
  song::KeyTables tables;
  return status(key_dialog_ok(b.song(), key, tables));
}

int run_tempo(Batch& b) {
  // -1 marks a missing option, as the accepted range starts at 0. When number() fails, the general
  // message below replaces its own.
  int32_t tempo = -1;
  if (!number(b, "--tempo", tempo, 0, 0xFFFF) || tempo < 0)
    return fail(b, "--tempo: give the tempo"), BATCH_USAGE;
  return status(tempo_set(b.song(), tempo));
}

// The range check alone would let a unit such as 3 through; beat_unit_index refuses what is not a
// note value. Callers preset both fields, so one option can be given without the other.
bool meter_fields(Batch& b, uint16_t& beats, uint16_t& unit) {
  if (!number(b, "--beats", beats, 1, 32) || !number(b, "--beat-unit", unit, 1, 32)) return false;
  if (beat_unit_index(unit) < 0) return fail(b, "--beat-unit: 1, 2, 4, 8, 16 or 32");
  return true;
}

// Looks for an entry that starts exactly at bar, not the meter in force there. With entries at
// bars 1 and 5, bar 7 gives -1.
int meter_index(const Song& song, uint16_t bar) {
  for (size_t i = 0; i < song.metermap.size(); ++i)
    if (song.metermap[i].bar == bar) return static_cast<int>(i);
  return -1;
}

int run_meter(Batch& b) {
  // Starting from the song's current meter lets "--beats 3" alone change 4/4 to 3/4.
  uint16_t beats = b.song().seqinfo.beats, unit = b.song().seqinfo.beat_unit;
  if (!meter_fields(b, beats, unit)) return BATCH_USAGE;
  meter_set(b.song(), beats, unit);
  return BATCH_DONE;
}

int run_meter_change(Batch& b, bool add) {
  uint16_t bar = 0, beats = b.song().seqinfo.beats, unit = b.song().seqinfo.beat_unit;
  // Bar 0 means the option was missing, as accepted values start at 2. Bar 1 is refused by the
  // same range.
  if (!number(b, "--bar", bar, 2, 999) || bar == 0) return fail(b, "--bar: 2-999"), BATCH_USAGE;
  if (!meter_fields(b, beats, unit)) return BATCH_USAGE;
  int ok = add ? meter_change_add(b.song(), bar, beats, unit)
               : meter_change_edit(b.song(), meter_index(b.song(), bar), beats, unit);
  // The map is confirmed only after the change succeeded, just as in the dialog where OK follows
  // the edit.
  if (ok) meter_map_ok(b.song());
  return status(ok);
}

int run_meter_add(Batch& b) {
  return run_meter_change(b, true);
}
int run_meter_edit(Batch& b) {
  return run_meter_change(b, false);
}

int run_meter_delete(Batch& b) {
  uint16_t bar = 0;
  if (!number(b, "--bar", bar, 2, 999) || bar == 0) return fail(b, "--bar: 2-999"), BATCH_USAGE;
  const int ok = meter_map_delete(b.song(), meter_index(b.song(), bar));
  if (ok) meter_map_ok(b.song());
  return status(ok);
}

int run_meter_new(Batch& b) {
  meter_map_new(b.song());
  meter_map_ok(b.song());
  return BATCH_DONE;
}

int run_kill_tempo_map(Batch& b) {
  return status(KillTempoMap(b.ctx));
}

struct Operation {
  std::string_view name;
  int (*run)(Batch&);
};

// Names are compared exactly here, so "Quantize" is unknown, unlike option words, whose case is
// ignored. A new operation needs a handler and one entry.
constexpr Operation OPERATIONS[] = {
    {"quantize", run_quantize},
    {"swing", run_swing},
    {"humanize", run_humanize},
    {"slide", run_slide},
    {"length", run_length},
    {"rechannel", run_rechannel},
    {"retrograde", [](Batch& b) { return status(Retrograde(b.ctx)); }},
    {"transpose", run_transpose},
    {"remap", run_remap},
    {"cut", run_cut},
    {"clear", run_clear},
    {"delete", run_delete},
    {"paste", run_paste},
    {"copy-track", run_to_destination<copy_track>},
    {"merge-track", run_to_destination<merge_track>},
    {"separate", run_to_destination<separate_track>},
    {"erase", run_erase},
    {"kill", run_kill},
    {"strip", run_strip},
    {"insert-time", run_insert_time},
    {"delete-time", run_delete_time},
    {"key", run_key},
    {"tempo", run_tempo},
    {"meter", run_meter},
    {"meter-add", run_meter_add},
    {"meter-edit", run_meter_edit},
    {"meter-delete", run_meter_delete},
    {"meter-new", run_meter_new},
    {"kill-tempo-map", run_kill_tempo_map},
};

}  // namespace

int batch_edit(CommandContext& ctx, const song::KeyTables& keys, std::string_view operation,
               std::span<const std::string_view> args, std::string& error) {
  // The operation is looked up before the options are parsed, so an unknown name is reported first
  // and leaves the song untouched.
  const Operation* op = nullptr;
  for (const Operation& o : OPERATIONS)
    if (o.name == operation) op = &o;
  if (!op) {
    error = "unknown operation '" + std::string(operation) + "'";
    return BATCH_USAGE;
  }
  BatchOptions options;
  if (!options.parse(args, error)) return BATCH_USAGE;
  Batch b{ctx, keys, options, error};
  if (!tracks(b) || !regions(b)) return BATCH_USAGE;
  // filter() can fail in two ways. A malformed option leaves its message in error and is a usage
  // error; a failure with an empty error counts as a refusal.
  if (!filter(b)) return error.empty() ? BATCH_REFUSED : BATCH_USAGE;
  const int result = op->run(b);
  // Options are marked as handlers ask for them, so leftovers mean something only after a complete
  // run. By now the song in memory has been edited, and a caller that gets BATCH_USAGE must
  // discard it.
  if (result == BATCH_DONE && !options.unused().empty()) {
    // The caller writes nothing on a usage error, so a mistyped option never changes a file.
    error = "option " + options.unused() + " does not apply to " + std::string(operation);
    return BATCH_USAGE;
  }
  return result;
}

}  // namespace morvane::commands
