// The batch edit: options into the dialogs' settings, then the menu command through the
// command table, with a dialog runner that answers with those settings.
#include "commands/batch_edit.h"

#include <array>
#include <cctype>

#include "commands/batch_options.h"
#include "commands/command_table.h"
#include "commands/key_signature.h"
#include "commands/song_time.h"
#include "commands/tempo_meter.h"
#include "session/preset_dialogs.h"
#include "session/session.h"
#include "song/CONDUCT.h"
#include "song/text.h"

namespace morvane::commands {

namespace {

// What the steps of one batch edit share. It holds references, so the objects it is built from
// must outlive it. The steps fill the settings in dialogs first; the command that runs afterwards
// gets its answers from there.
struct Batch {
  session::Session& session;
  session::PresetDialogs& dialogs;
  BatchOptions& options;
  std::string& error;
  Song& song() { return session.song; }
  EditState& state() { return session.edit; }
  const song::KeyTables& keys() { return session.keys; }
};

// Returns false whatever the message, so a check can store its text and leave in one statement.
// Functions that return an int drop the false with a comma: return fail(...), BATCH_USAGE.
bool fail(Batch& b, std::string message) {
  b.error = std::move(message);
  return false;
}

// A number option into target, when given; the dialog's own range check comes later.
template <class T>
bool number(Batch& b, std::string_view name, T& target, int64_t low, int64_t high) {
  const auto text = b.options.value(name);
  // An option left out counts as success and leaves target as it was, so the caller's starting
  // value is the default. A caller that needs the option starts from a value outside the range and
  // tests for it afterwards.
  if (!text) return true;
  const auto v = parse_number(*text);
  if (!v || *v < low || *v > high) return fail(b, std::string(name) + ": not a number here");
  target = static_cast<T>(*v);
  return true;
}

// The place of the word in names becomes the stored value, so the list must keep the order of the
// setting's own numbering. With half, quarter, eighth, the word eighth stores 2.
template <class T>
bool word(Batch& b, std::string_view name, T& target, std::span<const std::string_view> names) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const int i = choose(*text, names);
  if (i < 0) return fail(b, std::string(name) + ": unknown value '" + *text + "'");
  target = static_cast<T>(i);
  return true;
}

std::optional<uint32_t> position_ticks(Batch& b, std::string_view text) {
  const auto p = parse_position(text);
  if (!p) return std::nullopt;
  return song::bbt_to_ticks(b.song(), *p);
}

// Without --tracks the song keeps its own selection. With it the list replaces the selection: the
// flags are all cleared before the listed ones are set, so a track named twice does no harm.
bool tracks(Batch& b) {
  const auto text = b.options.value("--tracks");
  if (!text) return true;
  const auto list = parse_tracks(*text);
  if (!list || list->empty()) return fail(b, "--tracks: give track numbers such as 1,3-5");
  for (auto& info : b.song().trkinfo) info.selected = 0;
  for (int t : *list) b.song().trkinfo[t].selected = 1;
  b.song().cur_track = list->front();
  return true;
}

// The option may be repeated, and each value adds one region. When a later value is malformed the
// earlier regions have been added already; batch_edit then returns BATCH_USAGE and the caller
// writes nothing.
bool regions(Batch& b) {
  for (const std::string& r : b.options.values("--region")) {
    const auto ends = split(r, '-');
    const auto from = ends.size() == 2 ? position_ticks(b, ends[0]) : std::nullopt;
    const auto to = ends.size() == 2 ? position_ticks(b, ends[1]) : std::nullopt;
    if (!from || !to) return fail(b, "--region: give BAR:BEAT:TICK-BAR:BEAT:TICK");
    song::add_region(b.song(), *from, *to);
  }
  return true;
}

// An operand left out keeps the value c had; REL:10:20 stores 10 in a and 20 in b. The relation is
// stored before the operands are checked, so c can be half changed on failure and callers pass a
// working copy.
bool condition(Batch& b, std::string_view name, song::Condition& c, bool pitches) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const auto parts = split(*text, ':');
  const auto relation = parse_relation(parts[0]);
  if (!relation || parts.size() > 3) return fail(b, std::string(name) + ": give REL[:A[:B]]");
  c.relation = *relation;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::optional<int64_t> v = parse_number(parts[i]);
    if (pitches) {
      const auto p = parse_pitch(b.keys().note_names, parts[i], song::NOTE_NAME_COUNT);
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
  // A part that is missing or no number becomes -1, which the range test below refuses. So 1:3:10
  // gives 1, 3 and 10, while 1:3 fails because to and window are both -1.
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

// Builds a filter from the options and has the Event Filter command take it over. It returns false
// in two ways: with a message for a bad option, and with an empty one when the command was
// refused. batch_edit tells them apart by that.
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
  song::EventFilter entered = b.state().filter;
  int kind = entered.kind;
  if (!word(b, "--filter-kind", kind, KINDS)) return false;
  // Comes before the conditions are read, so values given as options land on top of what the
  // change of kind does to the filter.
  if (kind != entered.kind) song::filter_choose_kind(entered, kind);
  const bool pitches = kind == song::FILTER_NOTES || kind == song::FILTER_KEY_AFTER_TOUCH;
  // condition() works on signed 32-bit operands, so the duration goes through this temporary.
  // Masking b to 31 bits keeps it from turning negative: 0xFFFFFFFF becomes 2147483647.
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
  b.dialogs.filter = entered;
  if (!CommandTable::run(CMD_EVENT_FILTER, b.session, b.dialogs)) return fail(b, "");
  return true;
}

// A 0 can mean that the table found the command disabled or that the action itself gave up; both
// become BATCH_REFUSED.
int status(int ok) {
  return ok ? BATCH_DONE : BATCH_REFUSED;
}

// The menu command, through the table, with the dialog settings given.
int menu(Batch& b, CommandId id) {
  return status(CommandTable::run(id, b.session, b.dialogs));
}

int run_quantize(Batch& b) {
  static constexpr std::string_view GRIDS[] = {"32", "32t", "16", "16t", "8", "8t",
                                               "4",  "4t",  "2",  "2t",  "1"};
  static constexpr std::string_view METHODS[] = {"coherent", "note-on", "duration"};
  // Starts from the session's current settings, so an option not given keeps the value in force.
  // The reference points into dialogs, so whatever is written to q is part of the answer the
  // command gets.
  QuantizeSettings& q = b.dialogs.quantize_settings.emplace(b.state().quantize);
  if (const auto grid = b.options.value("--grid")) {
    // The note values are tried first. So 8 means the grid choice at index 4 and not eight ticks,
    // while 120 is not in the list and becomes GRID_OTHER with 120 ticks.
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
  if (!number(b, "--strength", q.strength, 0, 0xFFFF) || !word(b, "--method", q.method, METHODS))
    return BATCH_USAGE;
  return menu(b, CMD_QUANTIZE);
}

int run_swing(Batch& b) {
  static constexpr std::string_view BEATS[] = {"half", "quarter", "eighth"};
  SwingSettings& s = b.dialogs.swing_settings.emplace(b.state().swing);
  if (!number(b, "--percent", s.percent, 0, 0xFFFF) || !word(b, "--beat", s.beat, BEATS))
    return BATCH_USAGE;
  return menu(b, CMD_SWING);
}

// Unlike quantize and swing, this starts from the defaults of HumanizeSettings and not from the
// session.
int run_humanize(Batch& b) {
  HumanizeSettings& h = b.dialogs.humanize_settings.emplace();
  if (!number(b, "--velocity-range", h.velocity, 0, 0xFFFF) ||
      !number(b, "--position-range", h.position, 0, 0xFFFF) ||
      !number(b, "--duration-range", h.duration, 0, 0xFFFF))
    return BATCH_USAGE;
  return menu(b, CMD_HUMANIZE);
}

int run_slide(Batch& b) {
  SlideSettings& s = b.dialogs.slide_settings.emplace();
  if (!number(b, "--bars", s.bars, 0, 0xFFFF) || !number(b, "--beats", s.beats, 0, 0xFFFF) ||
      !number(b, "--ticks", s.ticks, 0, 0xFFFF))
    return BATCH_USAGE;
  s.reverse = b.options.flag("--reverse");
  return menu(b, CMD_SLIDE);
}

int run_length(Batch& b) {
  LengthSettings& l = b.dialogs.length_settings.emplace();
  if (!number(b, "--time", l.time, 0, 0xFFFF) || !number(b, "--duration", l.duration, 0, 0xFFFF))
    return BATCH_USAGE;
  return menu(b, CMD_LENGTH);
}

int run_rechannel(Batch& b) {
  RechannelSettings& r = b.dialogs.rechannel_settings.emplace();
  if (!number(b, "--channel", r.channel, 0, 0xFFFF)) return BATCH_USAGE;
  return menu(b, CMD_RECHANNEL);
}

// Both ends are set together or not at all, at the first split where both sides read as pitches.
// For C-2-G-2 the dash at index 1 leaves 2-G-2 on the right, which is not one pitch; the dash at
// index 3 gives C-2 and G-2.
bool pitch_range(Batch& b, std::string_view name, uint8_t& low, uint8_t& high) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const auto ends = split(*text, '-');
  // A name such as "C-2" holds a dash itself: try every split point.
  for (size_t at = text->find('-'); at != std::string::npos; at = text->find('-', at + 1)) {
    const auto l = parse_pitch(b.keys().note_names, std::string_view(*text).substr(0, at), 128);
    const auto h = parse_pitch(b.keys().note_names, std::string_view(*text).substr(at + 1), 128);
    if (l && h) {
      low = static_cast<uint8_t>(*l);
      high = static_cast<uint8_t>(*h);
      return true;
    }
  }
  return fail(b, std::string(name) + ": give LOW-HIGH as note names or numbers");
}

int run_transpose(Batch& b) {
  TransposeSettings& t = b.dialogs.transpose_settings.emplace(b.state().transpose);
  const bool amount = b.options.value("--amount").has_value();
  // One of --from and --to is enough to ask for a range; the one left out keeps its session
  // setting. With neither these nor --amount, use_range stays as the session has it.
  const bool range = b.options.value("--from") || b.options.value("--to");
  if (amount && range) return fail(b, "give --amount or --from/--to, not both"), BATCH_USAGE;
  if (amount || range) t.use_range = range;
  if (!number(b, "--amount", t.amount, -0x8000, 0x7FFF) ||
      !pitch_range(b, "--from", t.from_low, t.from_high) ||
      !pitch_range(b, "--to", t.to_low, t.to_high))
    return BATCH_USAGE;
  return menu(b, CMD_TRANSPOSE);
}

bool remap_end(Batch& b, std::string_view name, int& kind, uint8_t& controller) {
  const auto text = b.options.value(name);
  if (!text) return true;
  const auto parts = split(*text, ':');
  static constexpr std::string_view KINDS[] = {"controller", "after-touch", "pitch-bend"};
  const int k = choose(parts[0], KINDS);
  const bool with_number = parts.size() == 2;
  const int64_t c = with_number ? parse_number(parts[1]).value_or(-1) : 0;
  // The two sides of != differ when a controller comes without its number or another kind comes
  // with one: controller and pitch-bend:7 are refused, controller:7 and pitch-bend are accepted.
  if (k < 0 || (k == REMAP_CONTROLLER) != with_number || c < 0 || c > 255)
    return fail(b, std::string(name) + ": give controller:N, after-touch or pitch-bend");
  kind = k;
  if (with_number) controller = static_cast<uint8_t>(c);
  return true;
}

int run_remap(Batch& b) {
  RemapSettings& r = b.dialogs.remap_settings.emplace(b.state().remap);
  if (!remap_end(b, "--source", r.source, r.source_controller) ||
      !remap_end(b, "--destination", r.destination, r.destination_controller))
    return BATCH_USAGE;
  return menu(b, CMD_REMAP);
}

template <CommandId Id>
int run_menu(Batch& b) {
  return menu(b, Id);
}

// Users count tracks from 1, the song from 0: --destination 5 gives track 4. The caller starts
// track at 0, which the accepted range cannot yield, so 0 after the read means the option was
// missing.
bool destination(Batch& b, int& track) {
  if (!number(b, "--destination", track, 1, song::NUM_TRACKS)) return false;
  if (track == 0) return fail(b, "--destination: give the destination track, 1-64");
  --track;
  return true;
}

// Copy from the tracks and regions given, then paste onto the destination.
int run_paste(Batch& b) {
  PasteSettings& p = b.dialogs.paste_settings.emplace(b.state().paste);
  p.open();
  p.at = PositionField{};
  int track = 0;
  if (const auto text = b.options.value("--at")) {
    const auto at = parse_position(*text);
    if (!at) return fail(b, "--at: give BAR:BEAT:TICK"), BATCH_USAGE;
    p.at = {at->bar, at->beat, at->tick};
  }
  if (!number(b, "--repeats", p.repeats, 0, 0xFFFF) || !destination(b, track)) return BATCH_USAGE;
  p.merge = b.options.flag("--merge");
  // The settings are checked before the copy, so settings that fail leave the clipboard alone. The
  // copy must come before the selection changes below, because it takes the tracks chosen with
  // --tracks.
  if (!p.check(*b.song().host) || menu(b, CMD_COPY) != BATCH_DONE) return BATCH_REFUSED;
  song::select_only(b.song(), track);
  return menu(b, CMD_PASTE);
}

template <CommandId Id>
int run_to_destination(Batch& b) {
  int track = 0;
  if (!destination(b, track)) return BATCH_USAGE;
  b.dialogs.track = session::TrackChoice{track};
  return menu(b, Id);
}

int run_strip(Batch& b) {
  static constexpr std::string_view KINDS[] = {
      "note",           "channel-after-touch", "key-after-touch", "pitch-bend",
      "control-change", "program-change",      "system-exclusive"};
  StripSettings& s = b.dialogs.strip_settings.emplace(b.state().strip);
  if (!word(b, "--event", s.kind, KINDS)) return BATCH_USAGE;
  // In the stored setting 0 stands for all channels and 1 to 16 for themselves. Without --channel
  // the session's choice stays.
  if (const auto c = b.options.value("--channel")) {
    const auto n = parse_number(*c);
    if (choose(*c, std::array<std::string_view, 1>{"all"}) == 0) {
      s.channel = 0;
    } else if (n && *n >= 1 && *n <= 16) {
      s.channel = static_cast<uint16_t>(*n);
    } else {
      return fail(b, "--channel: ALL or 1-16"), BATCH_USAGE;
    }
  }
  return menu(b, CMD_STRIP_EVENTS);
}

// Insert and Delete of time are the song editor's keys, not menu commands.
int run_insert_time(Batch& b) {
  CommandContext ctx = b.session.context();
  return status(insert_time(ctx));
}
int run_delete_time(Batch& b) {
  CommandContext ctx = b.session.context();
  return status(delete_time(ctx));
}

int run_key(Batch& b) {
  const auto text = b.options.value("--key");
  if (!text)
    return fail(b, "--key: give 0-14 or a name such as \"Eb Major / C minor\""), BATCH_USAGE;
  int key = -1;
  const auto names = key_names(*b.song().host);
  for (size_t k = 0; k < names.size(); ++k)
    if (song::equal_ignoring_case(names[k], *text)) key = static_cast<int>(k);
  // A number is read last and overrides the name search: 3 gives key 3, while 20 sets key back to
  // -1 and is refused below.
  if (const auto n = parse_number(*text))
    key = *n >= 0 && *n < song::KEY_COUNT ? static_cast<int>(*n) : -1;
  if (key < 0) return fail(b, "--key: give 0-14 or a key's name"), BATCH_USAGE;
  b.dialogs.key = session::KeyChoice{key};
  return menu(b, CMD_KEY_SIGNATURE);
}

// The Tempo dialog is modeless: its Set button, not a menu command.
int run_tempo(Batch& b) {
  int32_t tempo = -1;
  if (!number(b, "--tempo", tempo, 0, 0xFFFF) || tempo < 0)
    return fail(b, "--tempo: give the tempo"), BATCH_USAGE;
  return status(tempo_set(b.song(), tempo));
}

// The callers fill beats and unit from the song first, so either option may be left out. The range
// alone would let 3 or 12 through as a beat unit; beat_unit_index gives a negative result for
// those.
bool meter_fields(Batch& b, uint16_t& beats, uint16_t& unit) {
  if (!number(b, "--beats", beats, 1, 32) || !number(b, "--beat-unit", unit, 1, 32)) return false;
  if (beat_unit_index(unit) < 0) return fail(b, "--beat-unit: 1, 2, 4, 8, 16 or 32");
  return true;
}

// Turns a bar number into an index into metermap. -1 means that no entry has that bar, and the
// callers pass it on as it is.
int meter_index(const Song& song, uint16_t bar) {
  for (size_t i = 0; i < song.metermap.size(); ++i)
    if (song.metermap[i].bar == bar) return static_cast<int>(i);
  return -1;
}

int run_meter(Batch& b) {
  uint16_t beats = b.song().seqinfo.beats, unit = b.song().seqinfo.beat_unit;
  if (!meter_fields(b, beats, unit)) return BATCH_USAGE;
  b.dialogs.meter_settings = MeterDialog{beats, beat_unit_index(unit)};
  return menu(b, CMD_METER);
}

// The Meter Map dialog's buttons.
int run_meter_change(Batch& b, bool add) {
  // A bar of 0 marks a missing option, since 2 is the lowest number accepted. Beats and unit
  // default to the song's seqinfo even for an edit, so a field left out does not come from the
  // entry being edited.
  uint16_t bar = 0, beats = b.song().seqinfo.beats, unit = b.song().seqinfo.beat_unit;
  if (!number(b, "--bar", bar, 2, 999) || bar == 0) return fail(b, "--bar: 2-999"), BATCH_USAGE;
  if (!meter_fields(b, beats, unit)) return BATCH_USAGE;
  int ok = add ? meter_change_add(b.song(), bar, beats, unit)
               : meter_change_edit(b.song(), meter_index(b.song(), bar), beats, unit);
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

struct Operation {
  std::string_view name;
  int (*run)(Batch&);
};

// The names are matched exactly and must differ: the search in batch_edit does not stop at the
// first match, so the later of two equal names would win.
constexpr Operation OPERATIONS[] = {
    {"quantize", run_quantize},
    {"swing", run_swing},
    {"humanize", run_humanize},
    {"slide", run_slide},
    {"length", run_length},
    {"rechannel", run_rechannel},
    {"retrograde", run_menu<CMD_RETROGRADE>},
    {"transpose", run_transpose},
    {"remap", run_remap},
    {"cut", run_menu<CMD_CUT>},
    {"clear", run_menu<CMD_CLEAR>},
    {"delete", run_menu<CMD_DELETE>},
    {"paste", run_paste},
    {"copy-track", run_to_destination<CMD_COPY_TRACK>},
    {"merge-track", run_to_destination<CMD_MERGE_TRACK>},
    {"separate", run_to_destination<CMD_SEPARATE_CHANNELS>},
    {"erase", run_menu<CMD_ERASE_TRACKS>},
    {"kill", run_menu<CMD_KILL_TRACKS>},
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
    {"kill-tempo-map", run_menu<CMD_KILL_TEMPO_MAP>},
};

}  // namespace

// The order matters. The operation's name and the form of the options are checked before the song
// is touched; then tracks, regions and filter set up what the operation works on, and the
// operation runs last. On BATCH_USAGE the song in the session may have changed already, so the
// caller must not save it.
int batch_edit(session::Session& session, std::string_view operation,
               std::span<const std::string_view> args, std::string& error, int answer) {
  const Operation* op = nullptr;
  for (const Operation& o : OPERATIONS)
    if (o.name == operation) op = &o;
  if (!op) {
    error = "unknown operation '" + std::string(operation) + "'";
    return BATCH_USAGE;
  }
  BatchOptions options;
  if (!options.parse(args, error)) return BATCH_USAGE;
  session::PresetDialogs dialogs;
  dialogs.answer = answer;
  Batch b{session, dialogs, options, error};
  if (!tracks(b) || !regions(b)) return BATCH_USAGE;
  if (!filter(b)) return error.empty() ? BATCH_REFUSED : BATCH_USAGE;
  const int result = op->run(b);
  // Tested after the run because each operation asks for its own options as it goes. A run that
  // was refused or found a usage error keeps its own code and message.
  if (result == BATCH_DONE && !options.unused().empty()) {
    // The caller writes nothing on a usage error, so a mistyped option never changes a file.
    error = "option " + options.unused() + " does not apply to " + std::string(operation);
    return BATCH_USAGE;
  }
  return result;
}

}  // namespace morvane::commands
