// The bundled fonts under the faces the windows ask for, and the program-wide fonts.
#include <QFontInfo>
#include <QTest>

#include "shell/mrvres.h"
#include "shell/program_fonts.h"
#include "shell/start_ahead.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

class FontsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(mrvres::load());
    // As the program adds them: after fontconfig was set up on a thread of its own.
    StartAhead ahead;
    mrvres::FontAdder([&ahead] { ahead.wait_for_fontconfig(); }).finish();
  }

  void faces_are_the_bundled_fonts() {
    struct Case {
      const char* face;
      const char* family;
    };
    const Case cases[] = {{"DIGITAL", "DSEG7 Classic"},
                          {"RMN", "DejaVu Serif"},
                          {"Helv", "DejaVu Sans"},
                          {"MUSIC", "Morvane Music"},
                          {"Notes", "Morvane Notes"}};
    // QFontInfo tells which font Qt really picked; QFont's own family() would only repeat the name
    // asked for.
    for (const Case& c : cases) QCOMPARE(QFontInfo(QFont(c.face)).family(), QString(c.family));
  }

  void program_fonts_by_screen_class() {
    // Classes 1 and 3 share the 18-pixel notes font, while class 5 gets 20.
    QCOMPARE(notes_font(1).pixelSize(), 18);
    QCOMPARE(notes_font(3).pixelSize(), 18);
    QCOMPARE(notes_font(5).pixelSize(), 20);
    QCOMPARE(music_font_small().pixelSize(), 36);
    QCOMPARE(music_font_large().pixelSize(), 48);
    QCOMPARE(list_font().pointSize(), 8);
    QCOMPARE(QFontInfo(list_font()).family(), QString("DejaVu Sans"));
  }
};

}  // namespace morvane

using morvane::FontsTest;
MORVANE_QT_TEST(FontsTest)
#include "fonts_test.moc"
