// Every dialog of the menus opens from its command over its template, and the option
// dialogs' own rules: limits that follow the song, what each stores, double clicks as OK.
#include <QListWidget>
#include <QTest>

#include "commands/command_table.h"
#include "files/profile.h"
#include "shell/dialogs/tests/dialog_fixture.h"
#include "shell/dialogs/tests/session_fixture.h"
#include "song/CONDUCT.h"
#include "song/regions.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane::dialogs {

namespace {

using namespace testing;
using namespace commands;

// Runs a command; act works the dialog it opens. Returns what the command returned, -1
// when it opened no dialog.
int run(SessionUnderTest& s, int command, std::function<void(TemplateDialog&)> act) {
  DialogWatch watch(std::move(act));
  const int result = CommandTable::run(command, *s.session, *s.runner);
  return watch.seen() ? result : -1;
}

std::string message(SessionUnderTest& s, int id) {
  return s.host.load_string(id);
}

}  // namespace

class MenuDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(load_program_files()); }

  // Each opens its own template with every control its table names (a missing one would
  // be reported), under its caption, and Cancel closes it.
  void every_dialog_opens_from_its_command() {
    SessionUnderTest s;
    fill_test_song(s.session->song);
    QCOMPARE(CommandTable::run(CMD_COPY, *s.session, *s.runner), 1);
    song::select_only(s.session->song, 0);  // Tap Tempo wants one track
    const std::pair<int, std::string> commands[] = {
        {CMD_QUANTIZE, "Quantize"},
        {CMD_SWING, "Swing Quantize"},
        {CMD_HUMANIZE, "Humanize"},
        {CMD_SLIDE, "Slide"},
        {CMD_LENGTH, "Length"},
        {CMD_RECHANNEL, "Rechannel"},
        {CMD_TRANSPOSE, "Transpose"},
        {CMD_REMAP, "Controller Remap"},
        {CMD_PASTE, "Paste"},
        {CMD_EVENT_FILTER, "Event Filter"},
        {CMD_CONTROLS, "Controls"},
        {CMD_METRONOME, "Metronome"},
        {CMD_CHANNEL_FILTER, "Channel Filter"},
        {CMD_SMPTE_DISPLAY, "SMPTE Display"},
        {CMD_TAP_TEMPO, "Tap Tempo"},
        {CMD_KEY_SIGNATURE, "Key"},
        {CMD_USER_SETUP, "User Setup"},
        {CMD_METER, "Meter"},
        {CMD_SELECT_TRACK, "Track Select"},
        {CMD_TRACK_STATUS, "Track Status"},
        {CMD_STRIP_EVENTS, "Strip"},
        {CMD_LOCATE_TIME, "Locate Time"},
        {CMD_LOCATE_POSITION, "Locate Position"},
        {CMD_OPEN, "Open Song or MIDI File"},
        {CMD_SAVE_AS, message(s, 82)},
        {CMD_SAVE_SETUP, message(s, 75)},
        {CMD_READ_SETUP, message(s, 76)},
        {CMD_SAVE_MUTE_MAP, message(s, 79)},
        {CMD_LOAD_MUTE_MAP, message(s, 80)},
    };
    for (const auto& [command, caption] : commands) {
      QString shown;
      run(s, command, [&shown](TemplateDialog& d) {
        shown = d.windowTitle();
        click(d, IDCANCEL);
      });
      QCOMPARE(shown, QString::fromStdString(caption));
      QVERIFY2(s.host.boxes.empty(), qPrintable(shown));
    }
  }

  // The beat and tick fields take the song's meter as their limits; the punch times shown
  // are the marked region's.
  void controls_follow_the_meter_and_the_region() {
    SessionUnderTest s;
    song::Song& song = s.session->song;
    song.seqinfo.beats = 3;
    song::add_region(song, song::bbt_to_ticks(song, {2, 1, 0}),
                     song::bbt_to_ticks(song, {3, 2, 0}));
    QString punch_in;
    QCOMPARE(run(s, CMD_CONTROLS,
                 [&](TemplateDialog& d) {
                   punch_in = text_of(d, 108) + ":" + text_of(d, 109) + ":" + text_of(d, 116);
                   click(d, 117);
                   type(d, 124, "5");
                   type(d, 125, "4");
                   click(d, IDOK);
                   QVERIFY(d.isVisible());
                   QCOMPARE(focused_id(d), 125);
                   type(d, 125, "3");
                   click(d, IDOK);
                 }),
             1);
    QCOMPARE(punch_in, QString("2:1:0"));
    QCOMPARE(s.host.texts(), std::vector<std::string>{"Out of Range."});
    QCOMPARE(song.seqinfo.start_on, 1);
    QCOMPARE(song.seqinfo.start_time, song::bbt_to_ticks(song, {5, 3, 0}));
  }

  // The track sheet's Name column: the name shown, twenty characters that take more than the
  // field's 20 bytes refused with the field selected, Cancel keeping the old one.
  void track_name_takes_twenty_bytes() {
    SessionUnderTest s;
    session::TrackNameChoice choice{3, "Bass"};
    QString shown;
    DialogWatch watch([&](TemplateDialog& d) {
      shown = d.windowTitle() + ": " + text_of(d, 393);
      type(d, 393, "Chœur de Saint-Denis");
      click(d, IDOK);
      QVERIFY(d.isVisible());
      QCOMPARE(focused_id(d), 393);
      type(d, 393, "Lead Vox");
      click(d, IDOK);
    });
    QCOMPARE(s.runner->track_name(choice), int(session::DIALOG_OK));
    QCOMPARE(shown, QString("Track Name: Bass"));
    QCOMPARE(s.host.texts(), std::vector<std::string>{"Invalid Entry."});
    QCOMPARE(choice.name, std::string("Lead Vox"));
    DialogWatch cancel([](TemplateDialog& d) { click(d, IDCANCEL); });
    QCOMPARE(s.runner->track_name(choice), int(session::DIALOG_CANCEL));
    QCOMPARE(choice.name, std::string("Lead Vox"));
  }

  void metronome_and_channel_filter_store_their_settings() {
    SessionUnderTest s;
    song::SeqInfo& info = s.session->song.seqinfo;
    s.driver->params[MX_PARAM_LEADIN_BEATS] = 99;  // the dialog shows the driver's value
    QCOMPARE(run(s, CMD_METRONOME,
                 [](TemplateDialog& d) {
                   click(d, 120);  // 99 wraps to 0, then one more
                   click(d, 120);
                   click(d, 571);
                   click(d, 102);
                   click(d, IDOK);
                 }),
             1);
    QCOMPARE(info.leadin_beats, 1);
    QCOMPARE(info.click_sound, 2);
    QCOMPARE(run(s, CMD_CHANNEL_FILTER,
                 [](TemplateDialog& d) {
                   click(d, 103);
                   click(d, IDOK);
                 }),
             1);
    QCOMPARE(info.rec_chans[2], 0);
    QCOMPARE(info.rec_chans[3], 1);
  }

  void tap_tempo_starts_on_the_selected_track() {
    SessionUnderTest s;
    song::select_only(s.session->song, 5);
    QString track;
    bool quarter = false;
    run(s, CMD_TAP_TEMPO, [&](TemplateDialog& d) {
      track = text_of(d, 132);
      quarter = checked(d, 377);
      click(d, IDCANCEL);
    });
    QCOMPARE(track, QString("6"));
    QVERIFY(quarter);
  }

  void key_signature_takes_a_double_click_as_ok() {
    SessionUnderTest s;
    QCOMPARE(run(s, CMD_KEY_SIGNATURE,
                 [](TemplateDialog& d) {
                   auto* list = d.control_as<QListWidget>(100);
                   list->setCurrentRow(3);
                   emit list->itemDoubleClicked(list->currentItem());
                 }),
             1);
    QCOMPARE(s.session->song.seqinfo.key, 3);
  }

  // Quantize keeps its values from one use to the next; Humanize starts from 0 each time.
  void kept_and_reset_settings() {
    SessionUnderTest s;
    fill_test_song(s.session->song);
    run(s, CMD_QUANTIZE, [](TemplateDialog& d) {
      click(d, 142);
      click(d, IDOK);
    });
    run(s, CMD_HUMANIZE, [](TemplateDialog& d) {
      type(d, 197, "10");
      click(d, IDOK);
    });
    bool grid_kept = false;
    QString velocity;
    run(s, CMD_QUANTIZE, [&](TemplateDialog& d) {
      grid_kept = checked(d, 142);
      click(d, IDCANCEL);
    });
    run(s, CMD_HUMANIZE, [&](TemplateDialog& d) {
      velocity = text_of(d, 197);
      click(d, IDCANCEL);
    });
    QVERIFY(grid_kept);
    QCOMPARE(velocity, QString("0"));
  }

  // The MIDI file options have no cancel: Escape keeps the options and the file work goes on.
  void midi_file_options_always_continue() {
    SessionUnderTest s;
    files::OpenOptions import;
    {
      DialogWatch watch([](TemplateDialog& d) {
        click(d, 134);
        click(d, 558);
        click(d, IDOK);
      });
      QCOMPARE(s.runner->midi_import_options(import), int(session::DIALOG_OK));
    }
    QVERIFY(import.midi.merge);
    QVERIFY(!import.midi.keep_tempo);
    files::MidiExportOptions exported;
    {
      DialogWatch watch([](TemplateDialog& d) {
        QVERIFY(checked(d, 102));
        click(d, 101);
        QTest::keyClick(&d, Qt::Key_Escape);
      });
      QCOMPARE(s.runner->midi_export_options(exported), int(session::DIALOG_OK));
    }
    QVERIFY(!exported.selected_only);
  }

  void user_setup_refuses_an_interval_outside_1_to_60() {
    SessionUnderTest s;
    QCOMPARE(run(s, CMD_USER_SETUP,
                 [](TemplateDialog& d) {
                   click(d, 103);
                   type(d, 104, "0");
                   click(d, IDOK);
                   type(d, 104, "30");
                   click(d, IDOK);
                 }),
             1);
    QCOMPARE(s.host.texts(), std::vector<std::string>{"Out of Range."});
    QCOMPARE(s.session->user.interval, 30);
    QCOMPARE(s.session->user.autosave, 1);
    files::ProfileFile profile(files::profile_path());
    QCOMPARE(profile.get_int("USER", "INTERVAL", 0), 30);
  }
};

}  // namespace morvane::dialogs

using morvane::dialogs::MenuDialogsTest;
MORVANE_QT_TEST(MenuDialogsTest)
#include "menu_dialogs_test.moc"
