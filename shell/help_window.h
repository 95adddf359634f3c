// The help window: the program's own HTML manual from MRVRES, its topic index and a keyword
// search.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace morvane {

struct HelpTopic {
  int number = 0;  // the context number; 0 for the keyboard page
  QString page;    // "file.html#t101"
  QString title;
  QStringList keywords;
};

// The topics of ":/help/topics.txt".
const std::vector<HelpTopic>& help_topics();
// The topic of a context number, or null.
const HelpTopic* find_help_topic(int number);
// The topics whose title or keywords hold the word (case ignored), in index order.
std::vector<const HelpTopic*> search_help(const QString& word);

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* owner);

  void show_index();
  // False when the manual has no topic of that number.
  bool show_topic(int number);
  void search(const QString& word);
  void show_using_help();
  QString current_page() const;
  QListWidget* index_list() const { return list_; }

 private:
  void present();
  void open_page(const QString& page);
  void fill_list(const std::vector<const HelpTopic*>& topics);

  QLineEdit* search_;
  QListWidget* list_;
  QTextBrowser* browser_;
};

}  // namespace morvane
