// The menu resource, the accelerator table and the window menu's own horizontal tiling.
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "shell/MORVANE.h"
#include "shell/menu_resource.h"
#include "shell/mrvres.h"
#include "shell/tests/shell_fixture.h"
#include "shell/tiling.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

// Checks the menu and accelerator readers against both the program's resources and a small
// hand-written file, then the tiling rule, first as plain arithmetic and then on the real children
// of a started frame. The resources are loaded once in initTestCase, which Qt Test runs before the
// other slots.
class WindowMenuTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(mrvres::load()); }

  void menu_resource_has_the_window_menu_seventh() {
    const auto menu = read_menu(MENU_RESOURCE);
    QCOMPARE(menu.size(), size_t(8));
    QCOMPARE(menu[6].title, QString("&Window"));
    QCOMPARE(menu[1].items[0].text, QString("&Undo\tAlt+Bksp"));
    QCOMPARE(menu[1].items[0].id, 200);
  }

  void menu_file_lines_that_are_malformed_are_skipped() {
    QTemporaryDir dir;
    const QString path = dir.filePath("test.menu");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Only items 10, 15 and 20, the separator and the two quoted popups survive. The doubled
    // backslash puts a literal \t in the file, which the reader turns into a tab. The last popup
    // has no END and still counts.
    f.write("ITEM 1 \"before any popup\"\n"
            "POPUP \"&One\"\n"
            "ITEM 10 \"&Ten\\tF10\"\n"
            "ITEM -3 \"negative\"\n"
            "ITEM 12x \"not a number\"\n"
            "ITEM 13\n"
            "ITEM 14 unquoted\n"
            "SEPARATOR\n"
            "ITEM 15 \"Fifteen \"quoted\"\"\n"
            "END\n"
            "POPUP unquoted\n"
            "POPUP \"&Two\"\n"
            "ITEM 20 \"\"\n");
    f.close();
    const auto menu = read_menu(path);
    QCOMPARE(menu.size(), size_t(2));
    QCOMPARE(menu[0].title, QString("&One"));
    QCOMPARE(menu[0].items.size(), size_t(3));
    QCOMPARE(menu[0].items[0].id, 10);
    QCOMPARE(menu[0].items[0].text, QString("&Ten\tF10"));
    // A separator is stored as an item with id 0.
    QCOMPARE(menu[0].items[1].id, 0);
    QCOMPARE(menu[0].items[2].text, QString("Fifteen \"quoted\""));
    QCOMPARE(menu[1].items.size(), size_t(1));
    QCOMPARE(menu[1].items[0].text, QString());
  }

  void accelerator_table_names_every_key() {
    const auto table = read_accelerators(ACCELERATOR_RESOURCE);
    QCOMPARE(table.size(), size_t(26));
    // Id 200 is also the id of Undo, whose menu text shows this same key.
    QCOMPARE(table[0].key, QKeySequence(Qt::ALT | Qt::Key_Backspace));
    QCOMPARE(table[0].id, 200);
  }

  void tiling_rule_rows() {
    struct Case {
      int count;
      std::vector<int> row_counts;
    };
    // For 7 windows, b is 2, giving 7 / 2 = 3 rows with 1 left over; only the last row takes it,
    // hence 2, 2, 3.
    const Case cases[] = {{1, {1}},    {2, {1, 1}},    {3, {1, 1, 1}},    {5, {2, 3}},
                          {4, {2, 2}}, {7, {2, 2, 3}}, {8, {2, 2, 2, 2}}, {10, {3, 3, 4}}};
    for (const Case& c : cases) {
      const auto tiles = horizontal_tiles(c.count, 600, 300);
      QCOMPARE(int(tiles.size()), c.count);
      std::vector<int> rows;
      // No tile starts at -1, so the first one opens a row before rows.back() is used.
      int last_y = -1;
      for (const TileRect& t : tiles) {
        if (t.y != last_y) rows.push_back(0);
        ++rows.back();
        last_y = t.y;
      }
      QCOMPARE(rows, c.row_counts);
    }
    const auto five = horizontal_tiles(5, 600, 300);
    QCOMPARE(five[0], (TileRect{0, 0, 300, 150}));
    // Five windows make two rows of height 150; the lower holds three of width 200, so the last
    // starts at x = 400.
    QCOMPARE(five[4], (TileRect{400, 150, 200, 150}));
    QVERIFY(horizontal_tiles(3, 600, 0).empty());
  }

  void horizontal_tiling_places_the_open_children() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    Morvane& frame = p.frame();
    frame.resize(900, 700);
    // Two of the children start minimised, so all are opened first to take part in the tiling.
    // Three windows then give three rows of one, each as wide as the viewport.
    for (QMdiSubWindow* sub : frame.mdi()->subWindowList()) sub->showNormal();
    frame.tile_horizontal();
    const auto order = frame.children_in_order();
    QCOMPARE(order.size(), size_t(3));
    QCOMPARE(order[0]->y(), 0);
    QVERIFY(order[1]->y() > order[0]->y());
    QVERIFY(order[2]->y() > order[1]->y());
    QCOMPARE(order[0]->width(), frame.mdi()->viewport()->width());
  }
};

}  // namespace morvane

using morvane::WindowMenuTest;
MORVANE_QT_TEST(WindowMenuTest)
#include "window_menu_test.moc"
