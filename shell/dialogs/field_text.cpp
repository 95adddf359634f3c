// Reading typed fields back.
#include "shell/dialogs/field_text.h"

namespace morvane::dialogs {

std::optional<int64_t> parse_field_number(const QString& text) {
  const QString t = text.trimmed();
  // A number of 18 digits fits in 64 bits whatever its digits; a sign uses up one of the 18
  // places.
  if (t.isEmpty() || t.size() > 18) return std::nullopt;
  bool ok = false;
  const qlonglong v = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<std::string> field_text(const QString& text, int limit) {
  // Tabs and line breaks count as control characters too.
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control) return std::nullopt;
  std::string bytes = text.toStdString();
  // Bytes are counted, not characters: an accented letter such as é takes two.
  if (limit > 0 && bytes.size() > static_cast<size_t>(limit)) return std::nullopt;
  return bytes;
}

int find_name(const std::vector<std::string>& names, const QString& text) {
  const QString typed = text.trimmed().toUpper();
  // With equal names the first one wins.
  for (size_t i = 0; i < names.size(); ++i)
    if (QString::fromStdString(names[i]).trimmed().toUpper() == typed) return static_cast<int>(i);
  return -1;
}

}  // namespace morvane::dialogs
