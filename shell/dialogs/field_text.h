// What a typed field holds: a number, a text within its limit, or one of a table's names.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::dialogs {

// A signed decimal number with blanks around it allowed; none for empty or other text.
std::optional<int64_t> parse_field_number(const QString& text);
// The text as stored (UTF-8), refused when it holds control characters or is longer than
// limit bytes (limit 0: no limit).
std::optional<std::string> field_text(const QString& text, int limit);
// The index of the name typed, compared without regard to case and surrounding blanks; -1.
int find_name(const std::vector<std::string>& names, const QString& text);

}  // namespace morvane::dialogs
