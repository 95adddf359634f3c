// Every Edit-menu dialog, filled in as a user would and confirmed, gives the song that
// morvane-cli edit gives with the same settings: both run the same command after their
// settings are in place.
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "commands/batch_edit.h"
#include "commands/command_table.h"
#include "shell/dialogs/tests/dialog_fixture.h"
#include "shell/dialogs/tests/session_fixture.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane::dialogs {

namespace {

using namespace testing;
using Fill = std::function<void(TemplateDialog&)>;

// Works on either kind of list. Setting the index from code still emits the change signal, so the
// procedure gets Selected as it would from a user.
void choose(TemplateDialog& d, int id, int index) {
  if (auto* c = d.control_as<QComboBox>(id)) c->setCurrentIndex(index);
  if (auto* l = d.control_as<QListWidget>(id)) l->setCurrentRow(index);
}

// Runs a menu command whose dialog fill completes, then presses OK.
int run_with_dialog(SessionUnderTest& s, int command, const Fill& fill) {
  // The watch has to exist before the command starts, because run does not return until the dialog
  // closes. fill and the OK click then execute inside the dialog's own event loop.
  DialogWatch watch([fill](TemplateDialog& d) {
    fill(d);
    click(d, IDOK);
  });
  return commands::CommandTable::run(command, *s.session, *s.runner);
}

// One edit described twice: command and fill drive the menu side, operation and options the batch
// side. Both must mean the same settings, or the comparison fails.
struct Case {
  const char* name;
  int command;
  Fill fill;
  const char* operation;
  // The views point at string literals, which outlive the table.
  std::vector<std::string_view> options;
  // What the menu does first (the event filter's dialog, a copy before a paste).
  std::function<void(SessionUnderTest&)> before;
};

// The numbers passed to click, type and choose are the controls' ctlId values. An option that is
// left out on the batch side goes with a control left untouched in the dialog.
const Case CASES[] = {
    {"quantize",
     commands::CMD_QUANTIZE,
     [](TemplateDialog& d) {
       click(d, 142);
       type(d, 505, "50");
       click(d, 181);
     },
     "quantize",
     {"--grid", "16", "--strength", "50", "--method", "note-on"}},
    {"quantize other grid",
     commands::CMD_QUANTIZE,
     [](TemplateDialog& d) {
       click(d, 151);
       type(d, 160, "45");
     },
     "quantize",
     {"--grid", "45"}},
    {"swing",
     commands::CMD_SWING,
     [](TemplateDialog& d) {
       type(d, 101, "60");
       click(d, 106);
     },
     "swing",
     {"--percent", "60", "--beat", "eighth"}},
    {"humanize",
     commands::CMD_HUMANIZE,
     [](TemplateDialog& d) {
       type(d, 197, "10");
       type(d, 196, "5");
       type(d, 182, "7");
     },
     "humanize",
     {"--velocity-range", "10", "--position-range", "5", "--duration-range", "7"}},
    {"slide",
     commands::CMD_SLIDE,
     [](TemplateDialog& d) {
       type(d, 131, "1");
       type(d, 132, "2");
       type(d, 133, "10");
     },
     "slide",
     {"--bars", "1", "--beats", "2", "--ticks", "10"}},
    {"length",
     commands::CMD_LENGTH,
     [](TemplateDialog& d) {
       type(d, 196, "150");
       type(d, 182, "50");
     },
     "length",
     {"--time", "150", "--duration", "50"}},
    {"rechannel",
     commands::CMD_RECHANNEL,
     [](TemplateDialog& d) { type(d, 210, "5"); },
     "rechannel",
     {"--channel", "5"}},
    {"transpose amount",
     commands::CMD_TRANSPOSE,
     [](TemplateDialog& d) {
       click(d, 440);
       type(d, 213, "7");
     },
     "transpose",
     {"--amount", "7"}},
    {"transpose range",
     commands::CMD_TRANSPOSE,
     [](TemplateDialog& d) {
       click(d, 441);
       // The lower-case c3 is deliberate input: the batch side says C3, so the field has to match
       // names without regard to case.
       type(d, 456, "c3");
       type(d, 450, "B3");
       type(d, 459, "C4");
       type(d, 453, "B4");
     },
     "transpose",
     {"--from", "C3-B3", "--to", "C4-B4"}},
    {"remap",
     commands::CMD_REMAP,
     [](TemplateDialog& d) {
       // The row equals the controller number, 7 and 11 here. The step before the dialog selects
       // track index 2, which the batch options count from one as track 3.
       choose(d, 358, 7);
       choose(d, 359, 11);
     },
     "remap",
     {"--source", "controller:7", "--destination", "controller:11", "--tracks", "3"},
     [](SessionUnderTest& s) { song::select_only(s.session->song, 2); }},
    {"remap to pitch bend",
     commands::CMD_REMAP,
     [](TemplateDialog& d) {
       choose(d, 358, 10);
       // This click takes the place of choosing a row in the destination list, the counterpart of
       // pitch-bend in the options.
       click(d, 356);
     },
     "remap",
     {"--source", "controller:10", "--destination", "pitch-bend", "--tracks", "3"},
     [](SessionUnderTest& s) { song::select_only(s.session->song, 2); }},
    {"paste",
     commands::CMD_PASTE,
     [](TemplateDialog& d) {
       // 130 holds the repeats and 134 turns merging on; 131 to 133 together give the position
       // 2:1:0.
       type(d, 130, "2");
       click(d, 134);
       type(d, 131, "2");
       type(d, 132, "1");
       type(d, 133, "0");
     },
     "paste",
     {"--tracks", "1", "--destination", "3", "--at", "2:1:0", "--repeats", "2", "--merge"},
     [](SessionUnderTest& s) {
       // The selection serves twice: index 0 is what gets copied, then index 2 becomes the paste's
       // destination. Swapping the steps would copy the wrong track.
       song::select_only(s.session->song, 0);
       QCOMPARE(commands::CommandTable::run(commands::CMD_COPY, *s.session, *s.runner), 1);
       song::select_only(s.session->song, 2);
     }},
    {"event filter, then quantize",
     commands::CMD_QUANTIZE,
     [](TemplateDialog& d) { click(d, 146); },
     "quantize",
     {"--grid", "4", "--filter-kind", "notes", "--filter-data1", "inside:C3:B3"},
     [](SessionUnderTest& s) {
       // This dialog runs to its end, and its watch is gone, before the quantize dialog opens, so
       // the two fills cannot meet the wrong dialog.
       QCOMPARE(run_with_dialog(s, commands::CMD_EVENT_FILTER,
                                [](TemplateDialog& d) {
                                  choose(d, 101, 1);
                                  choose(d, 102, 5);
                                  type(d, 106, "C3");
                                  type(d, 107, "b3");
                                }),
                1);
       // Confirms that the typed names reached the session as keys, C3 as 60 and b3 as 71, before
       // quantize makes use of them.
       QCOMPARE(s.session->edit.filter.data1.a, 60);
       QCOMPARE(s.session->edit.filter.data1.b, 71);
     }},
};

// morvane-cli edit's run: a session of its own, as the tool makes one, on the same song.
struct BatchRun {
  // host stands before session because members are built in the order they are declared and
  // session is built from host.
  morvane::testing::TestHost host;
  session::Session session{host};
  int result = -1;

  explicit BatchRun(const Case& c) {
    // The song must be filled before the edit runs, with the same content as the menu side's song.
    fill_test_song(session.song);
    std::string error;
    result = commands::batch_edit(session, c.operation, c.options, error);
  }
};

}  // namespace

// A Q_OBJECT class declared in a .cpp needs that file's own .moc included at its end, or its slots
// do not link.
class EditDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(load_program_files()); }

  void menu_and_batch_give_the_same_song() {
    for (const Case& c : CASES) {
      // A new session for each case keeps settings such as the event filter from leaking into the
      // next one.
      SessionUnderTest s;
      fill_test_song(s.session->song);
      if (c.before) c.before(s);
      QVERIFY2(run_with_dialog(s, c.command, c.fill) == 1, c.name);
      // No message box may have appeared, so every field was accepted as typed.
      QVERIFY2(s.host.boxes.empty(), c.name);

      BatchRun batch(c);
      const song::Song& batch_song = batch.session.song;
      QVERIFY2(batch.result == commands::BATCH_DONE, c.name);
      QVERIFY2(
          same_tracks(s.session->song, batch_song),
          qPrintable(QString("%1: %2").arg(c.name, track_difference(s.session->song, batch_song))));

      // Guards against an empty success: if neither side changed anything, their songs would also
      // be equal. The result must therefore differ from the untouched song.
      song::Song untouched;
      fill_test_song(untouched);
      QVERIFY2(!same_tracks(untouched, batch_song), c.name);
    }
  }

  // Cancel leaves the song and the kept settings as they were.
  void cancel_changes_nothing() {
    SessionUnderTest s;
    fill_test_song(s.session->song);
    // A copy taken before the dialog opens, to compare with afterwards.
    const auto kept = s.session->edit.quantize;
    DialogWatch watch([](TemplateDialog& d) {
      // Changes a setting first, so that Cancel has something to discard.
      click(d, 142);
      click(d, IDCANCEL);
    });
    // A cancelled command reports 0, where a completed one reports 1.
    QCOMPARE(commands::CommandTable::run(commands::CMD_QUANTIZE, *s.session, *s.runner), 0);
    QCOMPARE(s.session->edit.quantize.grid_choice, kept.grid_choice);
    song::Song untouched;
    fill_test_song(untouched);
    QVERIFY(same_tracks(untouched, s.session->song));
  }
};

}  // namespace morvane::dialogs

using morvane::dialogs::EditDialogsTest;
MORVANE_QT_TEST(EditDialogsTest)
#include "edit_dialogs_test.moc"
