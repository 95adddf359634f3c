// EVTFILTERDLG: the event filter's dialog. Its fields follow the chosen kind (labels, which
// rows show, note names or numbers and their ranges) and the chosen relations (which values
// apply); the rest is the table-driven dialog's.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "shell/dialogs/qt_dialog_runner.h"
#include "shell/dialogs/value_lists.h"

namespace morvane::dialogs {

namespace {

// The values index each of the per-row arrays below and in FilterForm, so a new row needs an entry
// in all of them, in this order, before ROWS.
enum Row { DATA1, DATA2, DURATION, CHANNEL, ROWS };

constexpr int KIND_LIST = 101;
constexpr int RELATION_LIST[ROWS] = {102, 103, 104, 105};
constexpr int VALUE_A[ROWS] = {106, 108, 110, 112};  // B is the next id
// Only the first of four consecutive ids is kept: row DATA1 has 201 and 202 for A, 203 and 204 for
// B.
constexpr int STEPS[ROWS] = {201, 301, 401, 501};    // A up, A down, B up, B down
constexpr int ROW_LABEL[ROWS] = {117, 118, 119, 120};
constexpr int BEAT_BOX = 121, BEAT_FROM = 114, BEAT_TO = 115, BEAT_WINDOW = 116;
constexpr int NEW_BUTTON = 13;
// The largest value that filter() can put into the 16-bit duration.a without cutting it.
constexpr int DURATION_MAX = 0xFFFF;

// The filter as the dialog's variables.
struct FilterForm {
  // Plain ints throughout, because the table entries hold pointers to these fields and the dialog
  // reads and writes through them.
  int kind = 0;
  int relation[ROWS] = {}, a[ROWS] = {}, b[ROWS] = {};
  int beat_on = 0, beat_from = 1, beat_to = 4, window = 240;

  void take(const song::EventFilter& f) {
    kind = f.kind;
    // Duration has its own type with a wider b, so its row gets a 0 there and the real value is
    // set after the loop.
    const song::Condition rows[ROWS] = {
        f.data1, f.data2, {f.duration.relation, f.duration.a, 0}, f.channel};
    for (int r = 0; r < ROWS; ++r) {
      relation[r] = rows[r].relation;
      a[r] = rows[r].a;
      b[r] = rows[r].b;
    }
    // The limit is applied while the value is still unsigned: 70000 becomes 65535, and a value
    // above the int range cannot turn negative.
    b[DURATION] = static_cast<int>(std::min<uint32_t>(f.duration.b, DURATION_MAX));
    beat_on = f.beat_on ? 1 : 0;
    beat_from = f.beat_from;
    beat_to = f.beat_to;
    window = f.window;
  }
  // Starts from a default filter, so anything not assigned here has its default value and not that
  // of the filter given to take().
  song::EventFilter filter() const {
    song::EventFilter f;
    f.kind = kind;
    f.data1 = {relation[DATA1], a[DATA1], b[DATA1]};
    f.data2 = {relation[DATA2], a[DATA2], b[DATA2]};
    f.duration = {relation[DURATION], static_cast<uint16_t>(a[DURATION]),
                  static_cast<uint32_t>(b[DURATION])};
    f.channel = {relation[CHANNEL], a[CHANNEL], b[CHANNEL]};
    f.beat_on = beat_on != 0;
    f.beat_from = static_cast<int16_t>(beat_from);
    f.beat_to = static_cast<int16_t>(beat_to);
    f.window = static_cast<int16_t>(window);
    return f;
  }
};

// Shows or hides every widget of a layout item, nested layouts included.
void set_item_visible(QLayoutItem* item, bool shown) {
  // An item that is neither a widget nor a layout, such as a spacer, is left alone.
  if (QWidget* w = item->widget()) w->setVisible(shown);
  if (QLayout* l = item->layout())
    for (int i = 0; i < l->count(); ++i) set_item_visible(l->itemAt(i), shown);
}

// Shows or hides the whole template row a control stands in: its labels, fields and buttons.
void set_row_visible(TemplateDialog& d, int id, bool shown) {
  QWidget* control = d.control(id);
  for (QGridLayout* grid : d.findChildren<QGridLayout*>()) {
    // indexOf finds only a grid's direct items, so each grid is tried. A control that is missing
    // gives -1 everywhere and nothing changes.
    const int at = control ? grid->indexOf(control) : -1;
    if (at < 0) continue;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    // Empty cells give null and are passed over; an item that spans columns is met more than once,
    // with the same outcome.
    for (int c = 0; c < grid->columnCount(); ++c)
      if (QLayoutItem* item = grid->itemAtPosition(row, c)) set_item_visible(item, shown);
  }
}

// Holds the form and the table that describes it. The table points into form_ and the name lists,
// and the rules capture this, so the object must stay in place and outlive the run.
class FilterDialog {
 public:
  FilterDialog(const song::EventFilter& filter, const song::KeyTables& keys)
      : note_names_(all_note_names(keys)) {
    for (const char* n : song::FILTER_KIND_NAMES) kind_names_.emplace_back(n);
    for (const char* n : song::RELATION_NAMES) relation_names_.emplace_back(n);
    // The form must be filled before build(), which picks ranges, name fields and usable values
    // from its kind and relations.
    form_.take(filter);
    build();
  }

  // This is the live table, not a snapshot: build() refills it while the dialog is running.
  DlgDescriptor& table() { return table_; }
  song::EventFilter filter() const { return form_.filter(); }

  DlgRules rules() {
    DlgRules r;
    r.init = [this](TemplateDialog& d) { lay_out(d); };
    r.command = [this](TemplateDialog& d, int id, Notify n) { return command(d, id, n); };
    return r;
  }

 private:
  song::FilterKindFields fields() const { return song::filter_kind_fields(form_.kind); }
  // An empty label is how a kind says that it has no such data value; the channel row applies to
  // all kinds.
  bool row_shown(int row) const {
    const song::FilterKindFields f = fields();
    if (row == DATA1) return *f.data1_label != '\0';
    if (row == DATA2) return *f.data2_label != '\0';
    if (row == DURATION) return f.duration;
    return true;
  }

  // The value entries of a row for the current kind.
  void add_values(int row) {
    const int id = VALUE_A[row], steps = STEPS[row];
    for (int which = 0; which < 2; ++which) {
      // Bound by reference so that the entry gets the address of the form's own field, not of a
      // local.
      int& v = which ? form_.b[row] : form_.a[row];
      if (row == DATA1 && fields().note_names) {
        table_.entries.push_back(DlgEntry::name(id + which, v, note_names_, 5, DLG_NAME_KEY));
      } else {
        // Each row matches exactly one of the tests below, so the 0 to 0 range never reaches an
        // entry.
        song::FilterRange range{0, 0};
        if (row == DATA1) range = song::data1_range(form_.kind);
        if (row == DATA2) range = song::data2_range(form_.kind);
        if (row == DURATION) range = {0, DURATION_MAX};
        if (row == CHANNEL) range = {1, 16};
        table_.entries.push_back(DlgEntry::number(id + which, v, range.low, range.high,
                                                  row == DATA2 ? DLG_NUMBER_VELOCITY : DLG_NUMBER));
        // Duration stops at its limits, while the other numbers roll over: channel 16 stepped up
        // goes to 1.
        table_.entries.back().wraps = row != DURATION;
      }
      // These two must directly follow the value entry, as up and down find their field by
      // position. For row CHANNEL and value B the ids are 503 and 504.
      table_.entries.push_back(DlgEntry::up(steps + 2 * which));
      table_.entries.push_back(DlgEntry::down(steps + 2 * which + 1));
    }
  }

  void build() {
    // Replaces all entries, so a pointer or reference to an entry from before the call is no
    // longer valid.
    table_ = {"EVTFILTER", {DlgEntry::list(KIND_LIST, form_.kind, &kind_names_)}};
    for (int row = 0; row < ROWS; ++row) {
      table_.entries.push_back(
          DlgEntry::list(RELATION_LIST[row], form_.relation[row], &relation_names_));
      add_values(row);
    }
    table_.add_check(BEAT_BOX, form_.beat_on);
    table_.add_number(BEAT_FROM, form_.beat_from, 1, 32);
    table_.add_number(BEAT_TO, form_.beat_to, 1, 32);
    table_.add_number(BEAT_WINDOW, form_.window, 0, 9999);
    // Values that do not apply are neither shown as usable nor read back.
    for (int row = 0; row < ROWS; ++row) {
      const int relation = form_.relation[row];
      for (int which = 0; which < 2; ++which) {
        // A value is usable only if its row is shown and the relation takes it, so a relation that
        // needs only A leaves B disabled.
        const bool used = row_shown(row) && (which ? song::relation_uses_b(relation)
                                                   : song::relation_uses_a(relation));
        // The value and both its buttons switch together: B of row DATA2 is 109, 303 and 304.
        // find() is used without a null test, so this pass has to come after the entries for all
        // rows are in.
        for (int id : {VALUE_A[row] + which, STEPS[row] + 2 * which, STEPS[row] + 2 * which + 1})
          table_.find(id)->enabled = used;
      }
    }
  }

  void lay_out(TemplateDialog& d) {
    const song::FilterKindFields f = fields();
    const char* labels[ROWS] = {f.data1_label, f.data2_label, "Ticks", "Channel"};
    for (int row = 0; row < ROWS; ++row) {
      if (auto* label = d.control_as<QLabel>(ROW_LABEL[row])) label->setText(labels[row]);
      // The relation list serves to locate the row in the grid, since each row has one.
      set_row_visible(d, RELATION_LIST[row], row_shown(row));
    }
    // The enabled flags come from the last build(), so that must run before this.
    for (const DlgEntry& e : table_.entries)
      if (QWidget* w = d.control(e.id)) w->setEnabled(e.enabled);
  }

  // Shows the whole form again after the dialog changed it.
  void show_all(TemplateDialog& d) {
    build();
    // The cast is unchecked: the dialog must have been started with a DLGHANDLER.
    auto& handler = static_cast<DLGHANDLER&>(d.proc());
    // Writes the form's values over whatever is typed in the controls.
    for (const DlgEntry& e : table_.entries) handler.show(d, e);
    lay_out(d);
  }

  // Reads a relation or the kind as chosen; the typed values stay until OK reads them.
  int chosen(TemplateDialog& d, int id) {
    auto* list = d.control_as<QComboBox>(id);
    return list ? list->currentIndex() : 0;
  }

  // True means that the notification was dealt with here.
  bool command(TemplateDialog& d, int id, Notify n) {
    if (id == KIND_LIST && n == Notify::Selected) {
      // The form may lag behind the fields, as typed text reaches it only at OK. So just the kind
      // and the two data values are taken back from this temporary filter, and only their rows are
      // shown again; text typed for duration, channel or beats stays.
      song::EventFilter f = form_.filter();
      song::filter_choose_kind(f, chosen(d, KIND_LIST));
      form_.kind = f.kind;
      form_.a[DATA1] = f.data1.a;
      form_.b[DATA1] = f.data1.b;
      form_.a[DATA2] = f.data2.a;
      form_.b[DATA2] = f.data2.b;
      refresh_rows(d, {DATA1, DATA2});
      return true;
    }
    for (int row = 0; row < ROWS; ++row) {
      if (id != RELATION_LIST[row] || n != Notify::Selected) continue;
      form_.relation[row] = chosen(d, id);
      // No rows are named: a relation changes which values are usable, not the values, so typed
      // text is kept.
      refresh_rows(d, {});
      return true;
    }
    if (id == NEW_BUTTON && n == Notify::Clicked) {
      // Unlike a change of kind, this takes over the entire filter and redraws each field, typed
      // text included.
      song::EventFilter f = form_.filter();
      song::filter_new(f);
      form_.take(f);
      show_all(d);
      return true;
    }
    return false;
  }

  // The table again for the kind and relations chosen; the rows named show their new values.
  void refresh_rows(TemplateDialog& d, std::initializer_list<int> rows) {
    build();
    auto& handler = static_cast<DLGHANDLER&>(d.proc());
    for (int row : rows)
      for (int id : {VALUE_A[row], VALUE_A[row] + 1}) handler.show(d, *table_.find(id));
    lay_out(d);
  }

  std::vector<std::string> note_names_, kind_names_, relation_names_;
  FilterForm form_;
  DlgDescriptor table_;
};

}  // namespace

int QtDialogRunner::event_filter(song::EventFilter& filter) {
  FilterDialog dialog(filter, session_.keys);
  if (run(dialog.table(), dialog.rules()) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  // run() has stored the fields in the form through the table's pointers; the caller's filter
  // changes only here, after OK.
  filter = dialog.filter();
  return session::DIALOG_OK;
}

}  // namespace morvane::dialogs
