// The help window and its topic table.
#include "shell/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>

namespace morvane {

namespace {

// Shows help pages held in the program's resources and finds them through a topic table. The table
// is read and sorted once, on first use, and the search and lookup functions return pointers into
// it. Typing in the search field refills the list, and selecting a row opens its page in the
// browser. The public show functions open a page and then call present to bring the window
// forward.
constexpr const char* HELP_ROOT = "qrc:/help/";

std::vector<HelpTopic> read_topics() {
  std::vector<HelpTopic> topics;
  QFile f(":/help/topics.txt");
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return topics;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split('\t');
    // A topic has four fields separated by tabs: the number first, the keywords last with spaces
    // between them, the title and page in the middle. A line with any other count is skipped.
    if (fields.size() != 4) continue;
    topics.push_back(
        {fields[0].toInt(), fields[1], fields[2], fields[3].split(' ', Qt::SkipEmptyParts)});
  }
  // Topics with equal titles keep their order from the file.
  std::stable_sort(topics.begin(), topics.end(),
                   [](const HelpTopic& a, const HelpTopic& b) { return a.title < b.title; });
  return topics;
}

}  // namespace

const std::vector<HelpTopic>& help_topics() {
  // Never changed after it is filled, so the pointers handed out by find_help_topic and
  // search_help stay valid until the program ends.
  static const std::vector<HelpTopic> topics = read_topics();
  return topics;
}

const HelpTopic* find_help_topic(int number) {
  for (const HelpTopic& t : help_topics())
    if (t.number == number) return &t;
  return nullptr;
}

std::vector<const HelpTopic*> search_help(const QString& word) {
  std::vector<const HelpTopic*> found;
  const QString w = word.trimmed();
  for (const HelpTopic& t : help_topics()) {
    // A title matches on any part, a keyword only as a whole, both ignoring case: "temp" finds the
    // title "Tempo Map" but not the keyword "tempo". An empty word matches every topic.
    const bool hit = w.isEmpty() || t.title.contains(w, Qt::CaseInsensitive) ||
                     std::any_of(t.keywords.begin(), t.keywords.end(), [&w](const QString& k) {
                       return k.compare(w, Qt::CaseInsensitive) == 0;
                     });
    if (hit) found.push_back(&t);
  }
  return found;
}

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window),
      search_(new QLineEdit),
      list_(new QListWidget),
      browser_(new QTextBrowser) {
  setObjectName("MorvaneHelp");
  setWindowTitle("Morvane Help");
  search_->setPlaceholderText("Search");
  search_->setClearButtonEnabled(true);
  browser_->setOpenLinks(true);
  browser_->setSearchPaths({":/help"});

  auto* side = new QWidget;
  auto* side_layout = new QVBoxLayout(side);
  side_layout->setContentsMargins(0, 0, 0, 0);
  side_layout->addWidget(search_);
  side_layout->addWidget(list_);
  auto* split = new QSplitter;
  split->addWidget(side);
  split->addWidget(browser_);
  split->setStretchFactor(1, 3);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(split);
  resize(820, 560);

  fill_list(search_help(QString()));
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& w) { fill_list(search_help(w)); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means that nothing is selected, and item(-1) would be null.
    if (row >= 0) open_page(list_->item(row)->data(Qt::UserRole).toString());
  });
}

void HelpWindow::fill_list(const std::vector<const HelpTopic*>& topics) {
  // Keeps row changes during the refill from reaching the handler above, so typing a search does
  // not change the page being read.
  const QSignalBlocker block(list_);
  list_->clear();
  for (const HelpTopic* t : topics) {
    auto* item = new QListWidgetItem(t->title, list_);
    item->setData(Qt::UserRole, t->page);
  }
}

void HelpWindow::open_page(const QString& page) {
  browser_->setSource(QUrl(HELP_ROOT + page));
}

QString HelpWindow::current_page() const {
  // Undoes open_page's prefix, so the result can be compared with a topic's page.
  return browser_->source().toString().remove(HELP_ROOT);
}

void HelpWindow::present() {
  // The first time over the middle of the frame; later where the user left it.
  if (!isVisible() && parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  show();
  raise();
}

void HelpWindow::show_index() {
  open_page("index.html");
  present();
}

bool HelpWindow::show_topic(int number) {
  const HelpTopic* t = find_help_topic(number);
  // Returns before the window is touched, so the caller can show its own message instead.
  if (!t) return false;
  open_page(t->page);
  present();
  return true;
}

void HelpWindow::search(const QString& word) {
  // setText emits textChanged at once, so the list is already filled for this word when the next
  // line selects its first row. With no match, the page stays as it was.
  search_->setText(word);
  if (list_->count() > 0) list_->setCurrentRow(0);
  present();
}

void HelpWindow::show_using_help() {
  open_page("using.html");
  present();
}

}  // namespace morvane
