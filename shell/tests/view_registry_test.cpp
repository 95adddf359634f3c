// The view registry: its 50 entries and which windows each broadcast reaches; view titles.
#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "shell/view_command_event.h"
#include "shell/view_registry.h"
#include "song/host.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

namespace {

// A view that records the commands it receives.
class RecordingView : public QWidget {
 public:
  std::vector<int> commands;

 protected:
  // Commands arrive through QCoreApplication::sendEvent, which calls this function directly, so
  // the vector keeps them in the order they were sent.
  bool event(QEvent* e) override {
    if (e->type() == ViewCommandEvent::type()) {
      commands.push_back(static_cast<ViewCommandEvent*>(e)->command());
      // True marks the command as handled; other events go on to QWidget, which show and minimise
      // still rely on.
      return true;
    }
    return QWidget::event(e);
  }
};

}  // namespace

class ViewRegistryTest : public QObject {
  Q_OBJECT
 private slots:
  void full_registry_beeps_and_refuses() {
    int beeps = 0;
    // The callback counts beeps instead of sounding them, so the test can tell a refusal from a
    // successful check.
    ViewRegistry registry([&beeps] { ++beeps; });
    std::vector<std::unique_ptr<QWidget>> views;
    // These checks find a free entry and stay silent, so the single beep counted below comes from
    // the check made once the table is full.
    for (int i = 0; i < VIEW_REGISTRY_SIZE; ++i) {
      QVERIFY(registry.HasFreeViewSlot());
      views.push_back(std::make_unique<QWidget>());
      QVERIFY(registry.RegisterView(views.back().get(), VIEW_NOTE_EDITOR));
    }
    QVERIFY(!registry.HasFreeViewSlot());
    QCOMPARE(beeps, 1);
    // Entry 7 is freed by the call, entry 8 by the QPointer turning null when its window is
    // destroyed.
    registry.UnregisterView(views[7].get());
    QVERIFY(registry.HasFreeViewSlot());
    // A destroyed window frees its entry too.
    views[8].reset();
    QWidget extra;
    // The first free entry is used, so extra lands in entry 7 and then in entry 8. Registering the
    // same window twice is accepted and uses up two entries, which fills the table again.
    QVERIFY(registry.RegisterView(&extra, VIEW_STAFF));
    QVERIFY(registry.RegisterView(&extra, VIEW_STAFF));
    QVERIFY(!registry.HasFreeViewSlot());
  }

  void broadcasts_reach_only_the_windows_their_rules_name() {
    // A null beep is allowed: HasFreeViewSlot tests the callback before calling it.
    ViewRegistry registry(nullptr);
    RecordingView note, faders, events, sheet, hidden_note;
    registry.RegisterView(&note, VIEW_NOTE_EDITOR);        // track view, time-scaled
    registry.RegisterView(&faders, VIEW_FADERS);           // neither
    registry.RegisterView(&events, VIEW_EVENT_LIST);       // track view, time-scaled
    registry.RegisterView(&hidden_note, VIEW_PITCH_BEND);  // track view
    hidden_note.showMinimized();
    // The sheet is a permanent child and has no registry entry, so broadcasts that walk only the
    // entries pass it by.
    registry.set_permanent({&sheet, nullptr, nullptr});

    // The events view is the exception here, and hidden_note is minimised, so of the three track
    // views just note gets CM_POSITION.
    registry.PostPosition(&events);
    registry.PostTrackName(3);
    // With false the call returns before its loop, so the two calls leave one CM_FOLLOW in each
    // track view.
    registry.FollowTrack(2, false);
    registry.FollowTrack(2, true);
    QCoreApplication::processEvents();
    QCOMPARE(note.commands, (std::vector<int>{CM_POSITION, CM_TRACK_NAME, CM_FOLLOW}));
    QCOMPARE(events.commands, (std::vector<int>{CM_TRACK_NAME, CM_FOLLOW}));
    QCOMPARE(hidden_note.commands, (std::vector<int>{CM_TRACK_NAME, CM_FOLLOW}));
    QVERIFY(faders.commands.empty());
    QVERIFY(sheet.commands.empty());

    for (RecordingView* v : {&note, &faders, &events, &sheet, &hidden_note}) v->commands.clear();
    // The faders kind 0x0007 has neither the track nor the time-scaled bit, so it gets no
    // CM_REFRESH, just the CM_FADERS sent at the end. The note view is time-scaled and is served
    // by the second refresh pass alone, hence one command.
    registry.RefreshAll(1);
    QCoreApplication::processEvents();
    QCOMPARE(sheet.commands, (std::vector<int>{CM_REFRESH}));
    QCOMPARE(note.commands, (std::vector<int>{CM_REFRESH}));
    QCOMPARE(faders.commands, (std::vector<int>{CM_FADERS}));
    // A minimised track view that is not time-scaled waits until it is shown again.
    QVERIFY(hidden_note.commands.empty());
  }

  void titles() {
    QCOMPARE(main_title(""), QString("Morvane - (untitled)"));
    QCOMPARE(main_title("/songs/BACH.SNG"), QString("Morvane - /songs/BACH.SNG"));
    // Tracks count from 0 and are shown from 1. The number is padded to two places, so "1 "
    // followed by " : " gives two spaces; track 11 shows as 12 and needs no padding.
    QCOMPARE(view_title("Note Editor", 0, "Piano", false), QString("Note Editor : Trk 1  : Piano"));
    QCOMPARE(view_title("Note Editor", 11, "", false), QString("Note Editor : Trk 12"));
    QCOMPARE(view_title("Note Editor", 11, "Piano", true), QString("Note Editor:12"));
    QCOMPARE(view_title_with_channel("Velocity", 2, 10, "Drums", false),
             QString("Velocity : Trk 3  Ch 10 : Drums"));
    // Without a name nothing follows the channel, so the padding of a one-digit channel stays as a
    // trailing space.
    QCOMPARE(view_title_with_channel("Velocity", 2, 1, "", false),
             QString("Velocity : Trk 3  Ch 1 "));
  }
};

}  // namespace morvane

using morvane::ViewRegistryTest;
MORVANE_QT_TEST(ViewRegistryTest)
#include "view_registry_test.moc"
