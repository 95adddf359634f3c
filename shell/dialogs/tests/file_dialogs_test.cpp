// The file dialogs' name rules (filters without regard to case, the default extension, the
// exists flag, UTF-8 names) and the dialogs over them: lists, filters typed or chosen, a
// directory that cannot be read, OK only with a name.
#include <unistd.h>

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "shell/dialogs/file_dialogs.h"
#include "shell/dialogs/file_name_rules.h"
#include "shell/dialogs/tests/dialog_fixture.h"
#include "testing/qt/qt_test_registry.h"
#include "testing/test_host.h"

namespace morvane::dialogs {

namespace {

namespace fs = std::filesystem;
using namespace testing;

// A fresh folder of song and MIDI files, with a subfolder.
struct Folder {
  fs::path root;
  Folder() {
    // The process id keeps test programs that run side by side out of each other's folder. Within
    // one program the name repeats, so one Folder has to be gone before the next is made.
    root = fs::temp_directory_path() / ("morvane-file-dialogs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sub");
    // The extensions differ in case on purpose, and notes has none. A stream creates no
    // directories, so sub has to exist before sub/deep.sng is written.
    for (const char* name :
         {"tune.sng", "Take.SNG", "a.MID", "b.mid", "notes", "Lied für Anna.sng", "sub/deep.sng"})
      std::ofstream(root / name) << "x";
  }
  ~Folder() { fs::remove_all(root); }
  // Without a name the result ends in a separator, since root / "" adds one and normalising keeps
  // it. Comparisons with path() depend on that spelling.
  std::string path(const char* name = "") const {
    return (root / name).lexically_normal().string();
  }
};

// A control that is missing gives an empty list, so the caller's comparison fails instead of the
// loop going through a null pointer.
QStringList items(TemplateDialog& d, int id) {
  QStringList out;
  auto* list = d.control_as<QListWidget>(id);
  for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// The signal is sent directly, without mouse events, so the item is made current first, as a real
// click would do. A failed check leaves this helper but not its caller.
void double_click(TemplateDialog& d, int id, const QString& text) {
  auto* list = d.control_as<QListWidget>(id);
  const auto found = list->findItems(text, Qt::MatchExactly);
  QVERIFY2(!found.isEmpty(), qPrintable(text));
  list->setCurrentItem(found[0]);
  emit list->itemDoubleClicked(found[0]);
}

}  // namespace

// Qt Test runs the private slots in turn and calls init before each test; a slot ending in _data
// supplies the rows for its namesake.
class FileDialogsTest : public QObject {
  Q_OBJECT

  morvane::testing::TestHost host;

 private slots:
  void initTestCase() { QVERIFY(load_program_files()); }
  void init() { host = {}; }

  void filters_match_letters_in_any_case_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower name, upper filter") << "song.sng"
                                              << "*.SNG" << true;
    QTest::newRow("upper name, lower filter") << "SONG.MID"
                                              << "*.mid" << true;
    QTest::newRow("longer extension") << "a.sngx"
                                      << "*.SNG" << false;
    QTest::newRow("question mark") << "x.s"
                                   << "?.S" << true;
    // No c occurs in the name, so a matcher that tried every way of sharing the letters among the
    // stars would run for a very long time before it said no.
    QTest::newRow("many stars") << "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"
                                << "*a*a*a*a*a*a*a*c" << false;
  }
  void filters_match_letters_in_any_case() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(bool, matches);
    QCOMPARE(matches_filter(name.toStdString(), filter.toStdString()), matches);
  }

  void open_finds_the_name_or_the_name_with_the_extension() {
    Folder f;
    QCOMPARE(open_target(f.path(), "tune", "*.SNG").value_or(""), f.path("tune.sng"));
    // The same filter finds .sng above and .SNG here, so the case of the filter's extension does
    // not decide which file is found.
    QCOMPARE(open_target(f.path(), "Take", "*.SNG").value_or(""), f.path("Take.SNG"));
    // A name that exists as typed is returned as it stands, without an extension.
    QCOMPARE(open_target(f.path(), "notes", "*.SNG").value_or(""), f.path("notes"));
    QCOMPARE(open_target(f.path(), "sub/deep", "*.SNG").value_or(""), f.path("sub/deep.sng"));
    QCOMPARE(open_target(f.path(), "Lied für Anna", "*.SNG").value_or(""),
             f.path("Lied für Anna.sng"));
    QVERIFY(!open_target(f.path(), "missing", "*.SNG"));
    QVERIFY(!open_target(f.path(), "sub", "*.SNG"));
  }

  void save_appends_or_keeps_the_extension_and_tells_whether_it_exists() {
    Folder f;
    const auto fresh = save_target(f.path(), "new", "*.SNG");
    // An empty result becomes an empty path and fails here, which ends the test before fresh is
    // dereferenced below. The extension added is lower case although the filter is in capitals.
    QCOMPARE(fresh.value_or(SaveTarget{}).path, f.path("new.sng"));
    QVERIFY(!fresh->exists);
    const auto taken = save_target(f.path(), "tune", "*.SNG");
    QCOMPARE(taken.value_or(SaveTarget{}).path, f.path("tune.sng"));
    QVERIFY(taken->exists);
    QCOMPARE(save_target(f.path(), "keep.mid", "*.SNG").value_or(SaveTarget{}).path,
             f.path("keep.mid"));
    // Nothing typed, a folder without a file name, a folder that does not exist and the parent
    // folder all give no target.
    for (const char* refused : {"", "sub/", "missing/x", ".."})
      QVERIFY2(!save_target(f.path(), refused, "*.SNG"), refused);
  }

  void the_song_dialog_lists_by_filter_and_type() {
    Folder f;
    FileDialogRequest r{"*.SNG", "", f.path()};
    // The dialog call below returns once the dialog has closed, so the steps to take inside it are
    // handed to the watch beforehand.
    DialogWatch watch([&](TemplateDialog& d) {
      QCOMPARE(items(d, 470), (QStringList{"Lied für Anna.sng", "Take.SNG", "tune.sng"}));
      QCOMPARE(items(d, 471), (QStringList{"[..]", "[sub]"}));
      QVERIFY(checked(d, 480));
      click(d, 481);
      QCOMPARE(items(d, 470), (QStringList{"a.MID", "b.mid"}));
      QCOMPARE(text_of(d, 490), QString("*.MID"));
      click(d, 480);
      type(d, 490, "t*");
      // With a wildcard in the name field, OK applies it as a filter and leaves the dialog open.
      click(d, IDOK);
      QCOMPARE(items(d, 470), (QStringList{"Take.SNG", "tune.sng"}));
      type(d, 490, "");
      QVERIFY(!d.control(IDOK)->isEnabled());
      type(d, 490, "tune");
      click(d, IDOK);
    });
    QCOMPARE(SongOpenDialog(nullptr, host, r), 1);
    // The last filter, t*, has no extension, yet tune is still completed to tune.sng.
    QCOMPARE(r.path, f.path("tune.sng"));
  }

  void a_name_that_is_not_there_beeps_and_stays() {
    Folder f;
    FileDialogRequest r{"*.SNG", "Open", f.path()};
    DialogWatch watch([&](TemplateDialog& d) {
      QCOMPARE(d.windowTitle(), QString("Open"));
      type(d, 490, "missing");
      click(d, IDOK);
      QVERIFY(d.isVisible());
      click(d, IDCANCEL);
    });
    QCOMPARE(FileOpenDialog(nullptr, host, r), 0);
    QCOMPARE(host.beeps, 1);
  }

  // A directory gone (or unreadable) by the time it is opened: its message, and the dialog
  // stays where it was.
  void a_directory_that_cannot_be_read_shows_its_message() {
    Folder f;
    FileDialogRequest r{"*.SNG", "", f.path()};
    DialogWatch watch([&](TemplateDialog& d) {
      fs::remove_all(f.root / "sub");
      double_click(d, 471, "[sub]");
      QCOMPARE(host.boxes.size(), size_t(1));
      QCOMPARE(d.control_as<QLabel>(472)->toolTip(), QString::fromStdString(f.path()));
      double_click(d, 471, "[..]");
      QCOMPARE(d.control_as<QLabel>(472)->toolTip(),
               QString::fromStdString(f.root.parent_path().string()));
      click(d, IDCANCEL);
    });
    FileOpenDialog(nullptr, host, r);
    // Cancel still hands back the folder reached last.
    QCOMPARE(r.directory, f.root.parent_path().string());
  }

  void save_dialog_gives_the_path_and_the_exists_flag() {
    Folder f;
    // The suggested path supplies just its last part, b; the folder comes from the request's
    // directory.
    FileDialogRequest r{"*.MID", "", f.path(), "/elsewhere/b"};
    DialogWatch watch([&](TemplateDialog& d) {
      QCOMPARE(text_of(d, 490), QString("b"));
      click(d, IDOK);
    });
    QCOMPARE(SongSaveDialog(nullptr, host, r), 1);
    QCOMPARE(r.path, f.path("b.mid"));
    QVERIFY(r.exists);
  }
};

}  // namespace morvane::dialogs

using morvane::dialogs::FileDialogsTest;
MORVANE_QT_TEST(FileDialogsTest)
#include "file_dialogs_test.moc"
