// The event filter's dialog: fields that follow the kind and the relations, New, and OK's
// checks in their order.
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "shell/dialogs/tests/dialog_fixture.h"
#include "shell/dialogs/tests/session_fixture.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane::dialogs {

namespace {

using namespace testing;

// The control must exist and be a drop-down list. The change signal fires as for a user, so
// dependent fields have already been updated when this returns.
void choose(TemplateDialog& d, int id, int index) {
  d.control_as<QComboBox>(id)->setCurrentIndex(index);
}
QString label(TemplateDialog& d, int id) {
  return d.control_as<QLabel>(id)->text();
}
// isVisible is true only while the dialog itself is on screen, so this has meaning only inside the
// function run by the watch.
bool shown(TemplateDialog& d, int id) {
  return d.control(id)->isVisible();
}
bool usable(TemplateDialog& d, int id) {
  return d.control(id)->isEnabled();
}

// Runs the dialog on filter; act works it and closes it. Returns the runner's result.
int run_filter(SessionUnderTest& s, song::EventFilter& filter,
               std::function<void(TemplateDialog&)> act) {
  // Set up before the call, since event_filter blocks until the dialog closes. The caller's filter
  // holds the outcome afterwards.
  DialogWatch watch(std::move(act));
  return s.runner->event_filter(filter);
}

}  // namespace

class EventFilterDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(load_program_files()); }

  void fields_follow_the_kind_and_the_relation() {
    SessionUnderTest s;
    song::EventFilter filter;
    const int result = run_filter(s, filter, [](TemplateDialog& d) {
      // A filter fresh from its constructor shows none of the three data fields, only 112.
      QVERIFY(!shown(d, 106) && !shown(d, 108) && !shown(d, 110) && shown(d, 112));
      choose(d, 101, song::FILTER_NOTES);
      QCOMPARE(label(d, 117), QString("Pitch"));
      QCOMPARE(label(d, 118), QString("Velocity"));
      QVERIFY(shown(d, 106) && shown(d, 108) && shown(d, 110));
      QCOMPARE(text_of(d, 106), QString("C-2"));
      QCOMPARE(text_of(d, 108), QString("1"));
      // Both fields start disabled; the relation then opens them. Equal needs one value, so only
      // 106 opens, while inside needs two and opens 107 and its button 203 as well.
      QVERIFY(!usable(d, 106) && !usable(d, 107));
      choose(d, 102, song::REL_EQUAL);
      QVERIFY(usable(d, 106) && !usable(d, 107) && !usable(d, 203));
      choose(d, 102, song::REL_INSIDE);
      QVERIFY(usable(d, 107) && usable(d, 203));
      click(d, 202);  // C-2 steps down to the last of the 140 names
      QCOMPARE(text_of(d, 106), QString::fromStdString(song::note_name_table(0).back()));
      // A new kind puts the values back to that kind's full range but keeps the relation. That is
      // why the checks after OK expect inside with an upper value of 127.
      choose(d, 101, song::FILTER_AFTER_TOUCH);
      QCOMPARE(label(d, 117), QString("Pressure"));
      QVERIFY(!shown(d, 108) && !shown(d, 110));
      QCOMPARE(text_of(d, 106), QString("0"));
      click(d, IDOK);
    });
    QCOMPARE(result, int(session::DIALOG_OK));
    QCOMPARE(filter.kind, int(song::FILTER_AFTER_TOUCH));
    QCOMPARE(filter.data1.relation, int(song::REL_INSIDE));
    QCOMPARE(filter.data1.b, 127);
  }

  void ok_checks_names_then_numbers_then_channels() {
    SessionUnderTest s;
    song::EventFilter filter;
    // The relations are chosen so that each field under test counts: equal and greater-than use
    // the first value, inside also the second.
    song::filter_choose_kind(filter, song::FILTER_NOTES);
    filter.data1.relation = song::REL_EQUAL;
    filter.data2.relation = song::REL_GREATER_THAN;
    filter.channel.relation = song::REL_INSIDE;
    QCOMPARE(run_filter(s, filter,
                        [](TemplateDialog& d) {
                          type(d, 106, "X9");
                          type(d, 108, "0");
                          type(d, 113, "17");
                          // All three fields are wrong at once. Each OK stops at the first wrong
                          // one and leaves the focus there; correcting it lets the next OK reach
                          // the following field.
                          for (int fix : {106, 108, 113}) {
                            click(d, IDOK);
                            QCOMPARE(focused_id(d), fix);
                            type(d, fix, fix == 106 ? "e3" : fix == 108 ? "64" : "16");
                          }
                          click(d, IDOK);
                        }),
             int(session::DIALOG_OK));
    // X9 is no note name and gives the first message; 0 and 17 are numbers outside their limits
    // and give the other two.
    QCOMPARE(s.host.texts(),
             (std::vector<std::string>{"Invalid Entry.", "Out of Range.", "Out of Range."}));
    // e3 is four semitones above C3, which is 60. The 64 on the next line is the number typed into
    // 108.
    QCOMPARE(filter.data1.a, 64);
    QCOMPARE(filter.data2.a, 64);
    QCOMPARE(filter.channel.b, 16);
  }

  void new_resets_all_but_the_beat_box() {
    SessionUnderTest s;
    song::EventFilter filter;
    filter.kind = song::FILTER_PITCH_BEND;
    filter.data1 = {song::REL_LESS_THAN, -100, 8191};
    filter.beat_on = true;
    QCOMPARE(run_filter(s, filter,
                        [](TemplateDialog& d) {
                          // Shows that the preset value really reached the field, so its
                          // disappearance after New proves a reset.
                          QCOMPARE(text_of(d, 106), QString("-100"));
                          click(d, 13);
                          QVERIFY(!shown(d, 106));
                          // The beat box was set before the dialog opened and has to survive New,
                          // on screen here and in the filter after OK.
                          QVERIFY(checked(d, 121));
                          click(d, IDOK);
                        }),
             int(session::DIALOG_OK));
    QCOMPARE(filter.kind, int(song::FILTER_ALL));
    QVERIFY(filter.beat_on);
    // The duration's upper end is expected at 65535 after the reset; the u suffix keeps the
    // comparison unsigned.
    QCOMPARE(filter.duration.b, 65535u);
  }
};

}  // namespace morvane::dialogs

using morvane::dialogs::EventFilterDialogTest;
MORVANE_QT_TEST(EventFilterDialogTest)
#include "event_filter_dialog_test.moc"
