// The rules every table-driven dialog shares, on a small template holding one control of
// each kind: what each shows, the focus, stepping, OK's checks, the closing buttons and MIDI
// input into the focused field.
#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include "engine/engine.h"
#include "shell/dialogs/table_dialog.h"
#include "shell/dialogs/tests/dialog_fixture.h"
#include "testing/qt/qt_test_registry.h"
#include "testing/test_host.h"

namespace morvane::dialogs {

namespace {

using namespace testing;

// A name entry stores the position in this list, so key = 2 shows D4 and E4 is 4.
const std::vector<std::string> KEYS = {"C4", "C#4", "D4", "D#4", "E4"};
const std::vector<std::string> CHOICES = {"First", "Second", "Third"};

// The variables of the KINDS template and their table.
struct Kinds {
  std::string text = "abc";
  int number = 5, key = 2, velocity = 64, program = 3, group = 1, check = 1, choice = 2;
  std::string controller = "7";
  // The entries are tied to the variables above, and OK writes through them. A copy of this struct
  // would therefore still have a table that works on the original's variables.
  DlgDescriptor table{"KINDS", {}};

  Kinds() {
    // The order matters: the first entry takes the focus, and each up or down button steps the
    // field listed before it. Tests also reach entries by position, such as 3 for the text field
    // and 10 and 11 for the radio buttons.
    table.entries = {
        DlgEntry::number(302, number, 1, 10),
        DlgEntry::up(303),
        DlgEntry::down(304),
        DlgEntry::text_field(301, text, 8),
        DlgEntry::name(305, key, KEYS, 5, DLG_NAME_KEY),
        DlgEntry::up(306),
        DlgEntry::down(307),
        DlgEntry::number(308, velocity, 1, 127, DLG_NUMBER_VELOCITY),
        DlgEntry::text_field(309, controller, 3, DLG_TEXT_CONTROLLER),
        DlgEntry::number(310, program, 0, 127, DLG_NUMBER_PROGRAM),
        DlgEntry::radio(311, group, 311, 312),
        DlgEntry::radio(312, group, 311, 312),
        DlgEntry::check(313, check),
        DlgEntry::list(314, choice, &CHOICES),
    };
  }
};

}  // namespace

class TableDialogTest : public QObject {
  Q_OBJECT

  morvane::testing::TestHost host;

 private slots:
  void initTestCase() { QVERIFY(load_program_files()); }
  void init() { host = {}; }

  void shows_each_kind() {
    Kinds k;
    // Entry 3 is control 301. It is switched off before the dialog opens, and its text is still
    // shown.
    k.table.entries[3].enabled = false;
    DLGHANDLER proc(k.table, host);
    auto d = open_dialog("KINDS", proc);
    QVERIFY(d);
    QCOMPARE(text_of(*d, 301), QString("abc"));
    QVERIFY(!d->control(301)->isEnabled());
    QCOMPARE(text_of(*d, 302), QString("5"));
    QCOMPARE(text_of(*d, 305), QString("D4"));
    QCOMPARE(text_of(*d, 309), QString("7"));
    // The variable counts from the group's first button, so group = 1 checks 312 and leaves 311
    // clear.
    QVERIFY(!checked(*d, 311));
    QVERIFY(checked(*d, 312));
    QVERIFY(checked(*d, 313));
    QCOMPARE(d->control_as<QComboBox>(314)->currentText(), QString("Third"));
    // The step buttons are INCBTN's, made by the loader for their class name.
    auto* up = d->control_as<QAbstractButton>(303);
    QVERIFY(up);
    QCOMPARE(up->metaObject()->className(), "morvane::incbtn::IncButton");
    QVERIFY(up->autoRepeat());
    // A button held down steps again after half a second and then ten times a second.
    QCOMPARE(up->autoRepeatDelay(), 500);
    QCOMPARE(up->autoRepeatInterval(), 100);
  }

  void focus_goes_to_the_first_entry() {
    Kinds k;
    {
      // The inner block destroys the first dialog and its handler before the table they use is
      // rearranged.
      DLGHANDLER proc(k.table, host);
      auto d = open_dialog("KINDS", proc);
      // The first entry of the table wins, although 301 is the lower control number. Its text is
      // selected, so that typing replaces it.
      QCOMPARE(focused_id(*d), 302);
      QVERIFY(all_selected(*d, 302));
    }
    {
      // A radio group first: its checked button.
      std::rotate(k.table.entries.begin(), k.table.entries.begin() + 10,
                  k.table.entries.begin() + 12);
      // The two radio entries now stand first and the ten before them have moved back by two,
      // which keeps the step buttons behind their fields. The focus goes to 312, not 311, because
      // group is 1.
      DLGHANDLER proc(k.table, host);
      auto d = open_dialog("KINDS", proc);
      QCOMPARE(focused_id(*d), 312);
    }
  }

  void up_and_down_buttons_wrap() {
    Kinds k;
    // Both values start at an end of their range, so one click has to wrap: 10 goes up to 1 and
    // back down to 10, and C4 goes down to E4 and back up to C4.
    k.number = 10;
    k.key = 0;
    DLGHANDLER proc(k.table, host);
    auto d = open_dialog("KINDS", proc);
    click(*d, 303);
    QCOMPARE(text_of(*d, 302), QString("1"));
    click(*d, 304);
    QCOMPARE(text_of(*d, 302), QString("10"));
    click(*d, 307);
    QCOMPARE(text_of(*d, 305), QString("E4"));
    click(*d, 306);
    QCOMPARE(text_of(*d, 305), QString("C4"));
    // A typed value steps from what is shown, case ignored for names.
    type(*d, 302, "4");
    click(*d, 303);
    QCOMPARE(text_of(*d, 302), QString("5"));
    // The typed d#4 is found as D#4 at position 3, so one step up gives position 4, E4.
    type(*d, 305, "d#4");
    click(*d, 306);
    QCOMPARE(text_of(*d, 305), QString("E4"));
  }

  void ok_refuses_a_bad_field_and_stays_open_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("below minimum") << 302 << "0"
                                   << "Out of Range.";
    QTest::newRow("above maximum") << 302 << "11"
                                   << "Out of Range.";
    // This number does not fit in 32 bits. It has to count as too large, neither wrapping into the
    // range nor being refused as text.
    QTest::newRow("huge number") << 302 << "99999999999"
                                 << "Out of Range.";
    QTest::newRow("not a number") << 302 << "5x"
                                  << "Invalid Entry.";
    // Control 310 allows 0, but an empty field is still not read as 0.
    QTest::newRow("empty number") << 310 << ""
                                  << "Invalid Entry.";
    QTest::newRow("unknown name") << 305 << "H4"
                                  << "Invalid Entry.";
    QTest::newRow("control character") << 301 << QString("a\tb") << "Invalid Entry.";
    // Each é takes two bytes in UTF-8, so five of them make 10 bytes against the field's limit of
    // 8, though they are fewer than eight characters.
    QTest::newRow("longer than its field in bytes")
        << 301 << QString::fromUtf8("ééééé") << "Invalid Entry.";
    QTest::newRow("velocity 0") << 308 << "0"
                                << "Out of Range.";
  }
  void ok_refuses_a_bad_field_and_stays_open() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Kinds k;
    DLGHANDLER proc(k.table, host);
    auto d = open_dialog("KINDS", proc);
    if (id != 302) type(*d, 302, "7");  // a good field before the bad one is not stored
    type(*d, id, typed);
    // Button 1 is OK.
    click(*d, 1);
    QCOMPARE(host.texts(), std::vector<std::string>{message.toStdString()});
    QVERIFY(d->isVisible());
    QCOMPARE(focused_id(*d), id);
    // An empty field has nothing to select, so the selection is checked just for rows with text.
    QVERIFY(typed.isEmpty() || all_selected(*d, id));
    // The 7 typed into 302 was valid, yet the variable is still 5: OK checks all the fields before
    // it stores a value.
    QCOMPARE(k.number, 5);
    QCOMPARE(k.text, std::string("abc"));
  }

  void ok_stores_every_entry() {
    Kinds k;
    DLGHANDLER proc(k.table, host);
    auto d = open_dialog("KINDS", proc);
    type(*d, 301, "Lead");
    // Blanks around a number are ignored, so this stores 9.
    type(*d, 302, " 9 ");
    type(*d, 305, "c#4");
    type(*d, 308, "100");
    // The controller field keeps its value as text, so it is compared as a string below, unlike
    // the velocity and the program.
    type(*d, 309, "64");
    type(*d, 310, "0");
    // Checking one button of the group clears the other, and OK then stores 0, the position of
    // 311.
    click(*d, 311);
    QVERIFY(!checked(*d, 312));
    click(*d, 313);
    d->control_as<QComboBox>(314)->setCurrentIndex(0);
    click(*d, 1);
    QVERIFY(host.boxes.empty());
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(DLG_OK));
    QCOMPARE(k.text, std::string("Lead"));
    QCOMPARE(k.number, 9);
    QCOMPARE(k.key, 1);
    QCOMPARE(k.velocity, 100);
    QCOMPARE(k.controller, std::string("64"));
    QCOMPARE(k.program, 0);
    QCOMPARE(k.group, 0);
    QCOMPARE(k.check, 0);
    QCOMPARE(k.choice, 0);
  }

  void closing_buttons_give_their_results_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Cancel") << 2 << int(DLG_CANCEL);
    QTest::newRow("Yes") << 6 << int(DLG_YES);
    QTest::newRow("No") << 7 << int(DLG_NO);
  }
  void closing_buttons_give_their_results() {
    QFETCH(int, button);
    QFETCH(int, result);
    Kinds k;
    DLGHANDLER proc(k.table, host);
    auto d = open_dialog("KINDS", proc);
    // The value 8 is within the limits, so number staying 5 shows that these buttons close without
    // storing, Yes included.
    type(*d, 302, "8");
    click(*d, button);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), result);
    QCOMPARE(k.number, 5);
  }

  void midi_input_fills_the_focused_field() {
    Kinds k;
    DLGHANDLER proc(k.table, host);
    auto d = open_dialog("KINDS", proc);
    // The dialog passes MIDI input to the field with the focus, so the focus is set first and the
    // text of that same field is returned.
    const auto input = [&](int field, int command, int param) {
      d->control(field)->setFocus();
      d->midi_input(command, param);
      return text_of(*d, field);
    };
    // A note packs its key above the low byte and its velocity in it: 4 * 256 + 90 is key 4 and
    // velocity 90. The key field takes the 4 and shows E4, while the velocity field below takes
    // the 90.
    QCOMPARE(input(305, engine::CM_INPUT_NOTE_ON, 4 * 256 + 90), QString("E4"));
    QCOMPARE(input(308, engine::CM_INPUT_NOTE_ON, 4 * 256 + 90), QString("90"));
    QCOMPARE(input(309, engine::CM_INPUT_CONTROL, 11), QString("11"));
    QCOMPARE(input(310, engine::CM_INPUT_PROGRAM, 42), QString("42"));
    // A field of another kind ignores it.
    QCOMPARE(input(302, engine::CM_INPUT_NOTE_ON, 4 * 256 + 90), QString("5"));
    QCOMPARE(input(310, engine::CM_INPUT_CONTROL, 12), QString("42"));
    // Input changes just the text shown; the variables receive it through OK, as typed values do.
    click(*d, 1);
    QCOMPARE(k.key, 4);
    QCOMPARE(k.velocity, 90);
    QCOMPARE(k.program, 42);
  }

  void limits_set_by_the_caller_hold() {
    Kinds k;
    // The limit is lowered before the dialog opens. Stepping up from 6 then wraps to 1, and 7,
    // which the table's usual limit of 10 would accept, is refused.
    k.table.entries[0].high = 6;
    k.number = 6;
    DLGHANDLER proc(k.table, host);
    auto d = open_dialog("KINDS", proc);
    click(*d, 303);
    QCOMPARE(text_of(*d, 302), QString("1"));
    type(*d, 302, "7");
    click(*d, 1);
    QCOMPARE(host.texts(), std::vector<std::string>{"Out of Range."});
    QVERIFY(d->isVisible());
  }
};

}  // namespace morvane::dialogs

using morvane::dialogs::TableDialogTest;
// The macro is given the plain class name, which the using line above makes visible outside the
// namespace.
MORVANE_QT_TEST(TableDialogTest)
#include "table_dialog_test.moc"
