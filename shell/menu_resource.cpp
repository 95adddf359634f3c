// Reads the menu and accelerator files of MRVRES.
#include "shell/menu_resource.h"

#include <QFile>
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

// The text of a line's quoted last field ("..." with \t for a tab); false when it is not one.
bool quoted(QStringView field, QString& text) {
  if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"')) return false;
  text = field.mid(1, field.size() - 2).toString().replace("\\t", "\t");
  return true;
}

// The rest of a line after its first word and the blanks that follow it.
QStringView after_word(QStringView line) {
  const qsizetype blank = line.indexOf(u' ');
  return blank < 0 ? QStringView() : line.mid(blank).trimmed();
}

}  // namespace

std::vector<MenuPopup> read_menu(const QString& path) {
  std::vector<MenuPopup> menu;
  for (const QString& line : resource_lines(path)) {
    QString text;
    if (line.startsWith(u"POPUP ") && quoted(after_word(line), text)) {
      menu.push_back({text, {}});
    } else if (menu.empty() || line == u"END") {
      continue;
    } else if (line == u"SEPARATOR") {
      menu.back().items.push_back({});
    } else if (line.startsWith(u"ITEM ")) {
      const QStringView rest = after_word(line);
      const QStringView number = rest.left(rest.indexOf(u' '));
      bool ok = false;
      const int id = number.toInt(&ok);
      if (ok && number.front().isDigit() && quoted(after_word(rest), text))
        menu.back().items.push_back({id, text});
    }
  }
  return menu;
}

std::vector<Accelerator> read_accelerators(const QString& path) {
  std::vector<Accelerator> table;
  for (const QString& line : resource_lines(path)) {
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    bool ok = false;
    const int id = w.size() == 2 ? w[1].toInt(&ok) : 0;
    // Keys are named as Qt names them in any language.
    const QKeySequence key = QKeySequence::fromString(w.value(0), QKeySequence::PortableText);
    if (ok && !key.isEmpty()) table.push_back({key, id});
  }
  return table;
}

}  // namespace morvane
