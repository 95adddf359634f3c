// MXSETUP's window on the offscreen platform: the driver's ports with state and reason, the
// file's settings in the fields, saving what was typed, refusing bad values, and a file that
// cannot be read leaving nothing to save.
#include <unistd.h>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "mxsetup/mxsetup_window.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane::mxsetup {

namespace {

// Drives the real window: a test writes a configuration file of its own, opens MxSetupWindow on it
// with the fixed ports of two_outputs(), changes fields, calls save() and compares the file's
// text. Widgets are found by object name, which for the settings is the key in the file. A save
// refused for a bad value opens a message box that waits for an answer, so dismiss_box() has to be
// called before such a save().
std::string scratch_file(const std::string& name, const std::string& text) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("morvane-mxsetup-qt-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the window reads it.
  std::ofstream(path) << text;
  return path;
}

midimux::DeviceList two_outputs() {
  midimux::DeviceList d;
  d.outputs = {{1, "Built-in synth", "synth", "unavailable", "no audio device"},
               {2, "Null output", "null", "open", ""}};
  d.inputs = {{1, "Null input", "null", "open", ""}};
  return d;
}

std::string file_text(const std::string& path) {
  std::string text;
  int err = 0;
  (void)read_text(path, text, err);
  return text;
}

// Closes the next message box as soon as it shows.
void dismiss_box() {
  // A zero timer fires once an event loop runs, here the message box's own loop inside save(). Set
  // after save(), it would come too late, as save() would still be waiting.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w)) box->accept();
  });
}

}  // namespace

// Qt Test runs the private slots as test cases, so a helper placed among them would be run as a
// test too.
class MxSetupWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void lists_the_ports_with_state_and_reason() {
    MxSetupWindow w(two_outputs(), scratch_file("a.conf", ""));
    // The settings field is also named "outputs"; the widget type in findChild tells the table
    // from the line edit.
    auto* outputs = w.findChild<QTableWidget*>("outputs");
    QVERIFY(outputs);
    QCOMPARE(outputs->rowCount(), 2);
    QCOMPARE(outputs->item(0, 3)->text(), QString("unavailable"));
    QCOMPARE(outputs->item(0, 4)->text(), QString("no audio device"));
    QCOMPARE(w.findChild<QTableWidget*>("inputs")->rowCount(), 1);
  }

  void saves_the_fields_into_the_file_and_keeps_its_other_lines() {
    const std::string path =
        scratch_file("b.conf", "# mine\nrealtime = no\nmetronome.channel = 3\n");
    MxSetupWindow w(two_outputs(), path);
    // The file counts channels from 1 as the field does, so 3 appears unshifted.
    QCOMPARE(w.fields().click_channel, 3);
    w.findChild<QLineEdit*>("outputs")->setText("null synth");
    // Just two outputs are reported, yet 12 has to be accepted: the field is not bound to the
    // ports present now.
    w.findChild<QSpinBox*>("metronome.port")->setValue(12);
    QVERIFY(w.save());
    const std::string text = file_text(path);
    QVERIFY(text.find("# mine\nrealtime = no\n") == 0);
    QVERIFY(text.find("outputs = null synth\n") != std::string::npos);
    QVERIFY(text.find("metronome.port = 12\n") != std::string::npos);
    QVERIFY(w.status().contains("next start"));
  }

  void saves_the_chosen_sync_source_rate_and_outputs() {
    const std::string path = scratch_file("e.conf", "sync.source = clock\nsync.mtc_rate = 25\n");
    MxSetupWindow w(two_outputs(), path);
    auto* source = w.findChild<QComboBox*>("sync.source");
    auto* rate = w.findChild<QComboBox*>("sync.mtc_rate");
    QCOMPARE(source->currentText(), QString("MIDI clock"));
    QCOMPARE(rate->currentText(), QString("25 frames"));
    // findText gives -1 for an unknown label, which would leave the box without a choice, so the
    // labels must match exactly.
    source->setCurrentIndex(source->findText("MIDI time code (MTC)"));
    rate->setCurrentIndex(rate->findText("29.97 frames, drop-frame"));
    w.findChild<QLineEdit*>("sync.mtc_out")->setText("2");
    QVERIFY(w.save());
    const std::string text = file_text(path);
    // The file gets the value behind the chosen label, not the label.
    QVERIFY(text.find("sync.source = mtc\n") != std::string::npos);
    QVERIFY(text.find("sync.mtc_rate = 29.97\n") != std::string::npos);
    QVERIFY(text.find("sync.mtc_out = 2\n") != std::string::npos);
    // An empty port list is written as the word none; the key is not left out.
    QVERIFY(text.find("sync.clock_out = none\n") != std::string::npos);
    // A second save from the same window: the file must keep the text of the first, successful
    // one.
    w.findChild<QLineEdit*>("sync.clock_out")->setText("1 x");
    dismiss_box();
    QVERIFY(!w.save());
    QCOMPARE(file_text(path), text);
  }

  void refuses_an_unknown_output_and_keeps_the_file() {
    const std::string path = scratch_file("c.conf", "outputs = synth\n");
    MxSetupWindow w(two_outputs(), path);
    // One unknown word refuses the whole list, although synth alone is valid.
    w.findChild<QLineEdit*>("outputs")->setText("synth speaker");
    dismiss_box();
    QVERIFY(!w.save());
    QCOMPARE(file_text(path), std::string("outputs = synth\n"));
  }

  void a_file_that_cannot_be_read_leaves_nothing_to_save() {
    // A directory makes the read fail even for root, whereas a missing path would count as an
    // empty file.
    const std::string dir = scratch_file("d.conf", "") + ".dir";
    std::filesystem::create_directories(dir);
    MxSetupWindow w(two_outputs(), dir);
    // No dismiss_box() comes before this save(), so a message box opened here would leave the test
    // waiting.
    QVERIFY(!w.save());
    QVERIFY(w.status().contains("Nothing can be saved"));
  }
};

}  // namespace morvane::mxsetup

using morvane::mxsetup::MxSetupWindowTest;
MORVANE_QT_TEST(MxSetupWindowTest)
#include "mxsetup_window_qttest.moc"
