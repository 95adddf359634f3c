// The frame's commands: the menu resource against the command table, menu states while the
// transport runs, window commands, help mode, closing with unsaved changes, the autosave.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <set>

#include "commands/command_table.h"
#include "engine/engine.h"
#include "shell/dialogs/template_dialog.h"
#include "shell/menu_resource.h"
#include "shell/tests/shell_fixture.h"
#include "shell/view_command_event.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

namespace {

using commands::CommandTable;

// Starts a whole program with a driver double for each test, then sends it commands, keys and MIDI
// input and looks at what changed: the song, the child windows, the message boxes or the files on
// disk. RecordingChild stands in for an editor window and keeps the commands that reach it.
// Questions are answered from the fixture's script, and the transport's running state is mostly
// set through the driver double.
QString without_accelerator(const QString& text) {
  return text.section('\t', 0, 0);
}

// A child window that records the commands handed to it.
class RecordingChild : public QWidget {
 public:
  std::vector<int> commands;

 protected:
  bool event(QEvent* e) override {
    // Other events take the normal widget path, so the child can still be shown and activated.
    if (e->type() != ViewCommandEvent::type()) return QWidget::event(e);
    commands.push_back(static_cast<ViewCommandEvent*>(e)->command());
    return true;
  }
};

}  // namespace

class FrameCommandsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void every_menu_item_and_key_reaches_the_command_table() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    for (const MenuPopup& popup : read_menu(MENU_RESOURCE))
      for (const MenuItem& item : popup.items) {
        // An id of 0 names no command, so there is nothing to look up.
        if (item.id == 0) continue;
        const commands::CommandEntry* e = CommandTable::find(item.id);
        QVERIFY2(e, qPrintable(QString("menu item %1 is not in the command table").arg(item.id)));
        // A menu text holds label and key split by a tab: "Undo\tAlt+Bksp" gives "Undo" here and
        // "Alt+Bksp" in the next check. An item without a tab must have an empty accelerator text
        // in the table.
        QCOMPARE(without_accelerator(item.text),
                 QString::fromUtf8(e->menu_text.data(), e->menu_text.size()));
        QCOMPARE(item.text.section('\t', 1),
                 QString::fromUtf8(e->accelerator_text.data(), e->accelerator_text.size()));
      }
    for (const Accelerator& a : read_accelerators(ACCELERATOR_RESOURCE)) {
      const commands::CommandEntry* e = CommandTable::find(a.id);
      QVERIFY2(e, qPrintable(QString("key for %1 is not in the command table").arg(a.id)));
      // Both sides are key sequences, so the keys themselves are compared and not how they are
      // spelled.
      QCOMPARE(a.key, QKeySequence(QString::fromUtf8(e->key.data(), e->key.size())));
    }
  }

  void commands_the_table_passes_on_reach_the_active_child() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    auto* child = new RecordingChild;
    p.frame().mdi()->addSubWindow(child)->show();
    // addSubWindow() wraps the child in a QMdiSubWindow, which becomes its parent and owns it.
    // That wrapper has to be the active one, as commands go to the active child.
    p.frame().mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    for (int id : {700, 701, 806, 4321}) p.frame().run_command(id);
    // The ids must arrive once each and in the order they were run.
    QCOMPARE(child->commands, (std::vector<int>{700, 701, 806, 4321}));
  }

  void midi_input_reaches_the_focused_dialog_field_else_the_active_child() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    auto* child = new RecordingChild;
    p.frame().mdi()->addSubWindow(child)->show();
    p.frame().mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    // The note sits in the high byte: 60 * 256 + 100 = 15460, and 15460 / 256 gives 60 again, the
    // index into note_names below.
    const int middle_c = 60 * 256 + 100;
    QString typed;
    // Queued before the command runs, because run_command() does not return while the modal dialog
    // is open. The dialog's own event loop calls this, and reject() then lets the command finish.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<dialogs::TemplateDialog*>(QApplication::activeModalWidget());
      // Without the expected dialog typed stays empty, and the checks after the command fail.
      if (!dialog) return;
      QApplication::setActiveWindow(dialog);
      dialog->control(456)->setFocus();
      p.program.host.send_to_active_window(engine::CM_INPUT_NOTE_ON, middle_c);
      typed = qobject_cast<QLineEdit*>(dialog->control(456))->text();
      dialog->reject();
    });
    p.frame().run_command(commands::CMD_TRANSPOSE);
    QCOMPARE(typed, QString::fromStdString(p.session().keys.note_names[60]));
    // Guards against a match between two empty strings, which would pass with no note entered.
    QVERIFY(!typed.isEmpty());
    // The dialog's field took the note, so the child behind it must not have received it as well.
    QVERIFY(child->commands.empty());
    // With no dialog open the active editor window takes it.
    p.program.host.send_to_active_window(engine::CM_INPUT_NOTE_ON, middle_c);
    QCOMPARE(child->commands, std::vector<int>{engine::CM_INPUT_NOTE_ON});
  }

  void menu_states_while_running_and_stopped() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    struct Case {
      int id;
      bool enabled_stopped, enabled_running;
    };
    // Each row gives the id, then whether it is enabled while stopped and while running. Command
    // 309 is off in both states, so being stopped is not enough to enable it.
    const Case cases[] = {{100, true, false}, {101, true, false}, {111, true, false},
                          {207, true, false}, {609, true, false}, {102, true, true},
                          {112, true, true},  {1110, true, true}, {309, false, false}};
    for (const Case& c : cases) {
      // Only the driver double's value changes here, so state() must work out the answer afresh at
      // each call.
      p.set_running(false);
      QCOMPARE(p.commands().state(c.id).enabled, c.enabled_stopped);
      p.set_running(true);
      QCOMPARE(p.commands().state(c.id).enabled, c.enabled_running);
    }
    p.set_running(false);
    // Only the two ends are checked, which leaves the words between "Undo " and the key open.
    QVERIFY(p.commands().state(200).text.startsWith("Undo "));
    QVERIFY(p.commands().state(200).text.endsWith("\tAlt+Bksp"));
    p.session().engine.toggle_disable_playback();
    QVERIFY(p.commands().state(609).checked);
    // A refused command does nothing: New while running keeps the song.
    QVERIFY(p.commands().open_song(QString()));
    // The song is opened while stopped and the transport is set running afterwards, so that
    // command 100 meets its disabled state with events in place to lose.
    p.set_running(true);
    p.frame().run_command(100);
    QVERIFY(p.session().song.patinfo[0].num_events > 1);
  }

  void new_views_open_registered_until_the_registry_is_full() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    const auto registered = [&p] {
      int n = 0;
      // Slots of the registry without a view have a null window, so only the filled ones are
      // counted.
      for (const auto& e : p.frame().registry().entries()) n += e.window != nullptr;
      return n;
    };
    p.frame().run_command(1110);
    QCOMPARE(registered(), 1);
    QCOMPARE(p.frame().mdi()->subWindowList().back()->windowTitle(), QString("Note Editor:1"));
    // With the view opened above this asks for VIEW_REGISTRY_SIZE + 3 views, three more than there
    // are places. The ids cycle through 1111 to 1117: i = 1 gives 1112 and i = 7 gives 1111.
    for (int i = 1; i < VIEW_REGISTRY_SIZE + 3; ++i) p.frame().run_command(1111 + i % 7);
    QCOMPARE(registered(), VIEW_REGISTRY_SIZE);
    // The 3 are the permanent children, which take no place in this count of registered views and
    // stay after Close All.
    QCOMPARE(p.frame().mdi()->subWindowList().size(), 3 + VIEW_REGISTRY_SIZE);
    p.frame().run_command(1003);  // Close All
    // Carries out the pending deferred deletes now, as the test counts windows without going back
    // to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(registered(), 0);
    QCOMPARE(p.frame().mdi()->subWindowList().size(), 3);
  }

  void help_mode_shows_the_topic_instead_of_running() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    QVERIFY(p.commands().open_song(QString()));
    p.frame().enter_help_mode();
    p.frame().run_command(100);  // New, in help mode
    QVERIFY(p.session().song.patinfo[0].num_events > 1);
    QCOMPARE(p.commands().help_window().current_page(), QString("file.html#t101"));
    // Help mode lasts for one command, so it has to be entered again for the next.
    QVERIFY(!p.frame().help_mode());
    p.frame().enter_help_mode();
    p.frame().run_command(150);  // F2 has no topic
    QCOMPARE(p.boxes.back(), std::string("Help not available for that menu item."));
  }

  void closing_with_unsaved_changes_asks_and_cancel_keeps_the_program() {
    struct Case {
      int answer;
      bool closes, saved;
    };
    QTemporaryDir dir;
    for (const Case& c : {Case{ANSWER_CANCEL, false, false}, Case{ANSWER_NO, true, false},
                          Case{ANSWER_YES, true, true}}) {
      testing::StartedProgram p;
      QCOMPARE(p.start(), StartResult::Ok);
      // The answer is part of the name, so a file saved in one case cannot be taken for the result
      // of another.
      const QString path = dir.filePath(QString("SONG%1.SNG").arg(c.answer));
      p.session().file_name = path.toStdString();
      p.frame().show();
      p.session().song.song_modified = true;
      p.answers = {c.answer};
      // close() returns false when the frame refuses the close event, as it must after Cancel.
      QCOMPARE(p.frame().close(), c.closes);
      QCOMPARE(p.boxes.front(), std::string("Save current changes?"));
      QCOMPARE(QFile::exists(path), c.saved);
    }
  }

  void f2_plays_and_f4_stops_from_the_keyboard() {
    testing::StartedProgram p;
    p.driver->models_running = true;
    QCOMPARE(p.start(), StartResult::Ok);
    QVERIFY(p.commands().open_song(QString()));
    p.frame().show();
    p.frame().activateWindow();
    // The keys are bound to the frame, so they are sent only once it is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&p.frame()));
    QTest::keyClick(&p.frame(), Qt::Key_F2);
    // The start and stop are waited for with the event loop running, not expected at once after
    // the key.
    QTRY_VERIFY(p.session().transport_running());
    QTest::keyClick(&p.frame(), Qt::Key_F4);
    QTRY_VERIFY(!p.session().transport_running());
    QVERIFY(!p.driver->calls_named("start").empty());
  }

  void autosave_writes_backup_sng_without_clearing_song_modified() {
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // The backup goes to the current folder, so the test moves to a temporary one and back at its
    // end.
    QDir::setCurrent(dir.path());
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    QCOMPARE(p.program.autosave_timer.interval(), AUTOSAVE_TIMER_MS);
    QVERIFY(p.program.autosave_timer.isActive());
    QVERIFY(p.commands().open_song(QString()));
    p.session().song.song_modified = true;
    p.session().user.autosave = 1;
    p.session().user.interval = 1;
    // Shortens the wait to 1 ms once the real interval has been checked above.
    p.program.autosave_timer.setInterval(1);
    QTRY_VERIFY(QFile::exists(dir.filePath("backup.sng")));
    // A backup is not a save: the song still counts as changed and the title still shows no file
    // name.
    QVERIFY(p.session().song.song_modified);
    QCOMPARE(p.frame().windowTitle(), QString("Morvane - (untitled)"));
    QDir::setCurrent(cwd);
  }
};

}  // namespace morvane

using morvane::FrameCommandsTest;
MORVANE_QT_TEST(FrameCommandsTest)
#include "frame_commands_test.moc"
