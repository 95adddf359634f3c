// The help manual's topics and search, and the comments window's close question.
#include <QListWidget>
#include <QTest>
#include <set>

#include "shell/comments_window.h"
#include "shell/help_window.h"
#include "shell/mrvres.h"
#include "testing/qt/qt_test_registry.h"
#include "testing/test_host.h"

namespace morvane {

// Checks the help topics against the pages in the resources, the keyword search, and the help
// window built on both. The last test closes a comments window with a scripted answer and looks at
// the text left in the caller's buffer. The resources are loaded once, before the tests.
class HelpAndCommentsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(mrvres::load()); }

  void every_context_number_has_a_topic_on_an_existing_page() {
    std::set<int> numbers;
    for (int n = 101; n <= 147; ++n) numbers.insert(n);
    for (int n = 149; n <= 175; ++n) numbers.insert(n);
    for (int n = 500; n <= 510; ++n) numbers.insert(n);
    for (int n : numbers) {
      const HelpTopic* t = find_help_topic(n);
      QVERIFY2(t, qPrintable(QString("no help topic %1").arg(n)));
      // The part after '#' is a place within the page, so "edit.html#t117" is looked up as
      // ":/help/edit.html".
      const QString file = ":/help/" + t->page.section('#', 0, 0);
      QVERIFY2(QFile::exists(file), qPrintable(file));
    }
    // 148 is the one gap between 101 and 175, and it must stay without a topic.
    QVERIFY(!find_help_topic(148));
  }

  void keyword_search_finds_the_keyboard_topics() {
    const auto found = search_help("keys");
    QVERIFY(found.size() >= 3);
    bool keyboard = false;
    for (const HelpTopic* t : found) keyboard |= t->page == "keys.html";
    QVERIFY(keyboard);
    QVERIFY(search_help("nosuchwordanywhere").empty());
  }

  void help_window_opens_topics_and_the_search() {
    HelpWindow help(nullptr);
    QVERIFY(help.show_topic(117));
    QCOMPARE(help.current_page(), QString("edit.html#t117"));
    // An unknown number is refused with false instead of opening some other page.
    QVERIFY(!help.show_topic(9999));
    help.search("keys");
    QVERIFY(help.index_list()->count() >= 3);
    help.show_index();
    QCOMPARE(help.current_page(), QString("index.html"));
  }

  void closing_comments_keeps_the_edit_only_on_yes_and_cuts_to_1023() {
    struct Case {
      int answer;
      QString typed;
      std::string kept;
    };
    // Seven characters over the limit: of 1030 typed, the first 1023 are kept.
    const std::string long_text(1030, 'x');
    const Case cases[] = {
        {ANSWER_NO, "new text", "old"},
        {ANSWER_YES, "new text", "new text"},
        {ANSWER_YES, QString::fromStdString(long_text), long_text.substr(0, 1023)}};
    for (const Case& c : cases) {
      testing::TestHost host;
      host.answers.push_back(c.answer);
      files::CommentText text{};
      files::set_comment_text(text, "old");
      auto* window = new NotepadClass(nullptr, host, text);
      QCOMPARE(window->windowTitle(), QString("Comments"));
      // Selecting everything makes the insertion replace "old" rather than add to it.
      window->editor()->selectAll();
      window->editor()->insertPlainText(c.typed);
      window->close();
      // The window writes to the caller's buffer, so the result is read there after the close.
      QCOMPARE(std::string(text.data()), c.kept);
      // One question is asked per close, whether or not the edit is kept.
      QCOMPARE(host.boxes.size(), size_t(1));
    }
  }
};

}  // namespace morvane

using morvane::HelpAndCommentsTest;
MORVANE_QT_TEST(HelpAndCommentsTest)
#include "help_and_comments_test.moc"
