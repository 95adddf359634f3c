// Reads the menu and accelerator files of MRVRES.
#include "shell/menu_resource.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace morvane {

namespace {

// Both readers take trimmed lines from resource_lines, which drops blanks and # comments and
// returns nothing when the file cannot be opened, so their tables are then empty too. read_menu
// starts a popup at each POPUP line and appends later items to the last one. read_accelerators
// expects a key and an id.
QStringList resource_lines(const QString& path) {
  QStringList lines;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return lines;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty() && !line.startsWith('#')) lines << line;
  }
  return lines;
}

// Cuts the first and last character unchecked, relying on the patterns in read_menu to guarantee
// quotes there.
QString unquote(QString text) {
  return text.mid(1, text.size() - 2).replace("\\t", "\t");
}

}  // namespace

std::vector<MenuPopup> read_menu(const QString& path) {
  static const QRegularExpression popup(R"(^POPUP\s+(".*")$)");
  static const QRegularExpression item(R"(^ITEM\s+(\d+)\s+(".*")$)");
  std::vector<MenuPopup> menu;
  for (const QString& line : resource_lines(path)) {
    if (auto m = popup.match(line); m.hasMatch()) {
      menu.push_back({unquote(m.captured(1)), {}});
    } else if (menu.empty() || line == "END") {
      continue;
    } else if (line == "SEPARATOR") {
      menu.back().items.push_back({});
    } else if (auto i = item.match(line); i.hasMatch()) {
      menu.back().items.push_back({i.captured(1).toInt(), unquote(i.captured(2))});
    }
  }
  return menu;
}

std::vector<Accelerator> read_accelerators(const QString& path) {
  std::vector<Accelerator> table;
  for (const QString& line : resource_lines(path)) {
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    bool ok = false;
    // Exactly two words are needed: "Ctrl+S 12" gives id 12, while "Ctrl + S 12" has four words,
    // leaves ok false and is skipped.
    const int id = w.size() == 2 ? w[1].toInt(&ok) : 0;
    const QKeySequence key(w.value(0));
    if (ok && !key.isEmpty()) table.push_back({key, id});
  }
  return table;
}

}  // namespace morvane
