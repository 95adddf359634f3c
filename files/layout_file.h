// The layout file: the frame window, the three permanent windows and every registered view,
// each with its state and, when shown normally, its rectangle in screen coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "song/host.h"

namespace morvane::files {

enum WindowState : int16_t { WINDOW_NORMAL = 0, WINDOW_MINIMISED = 1, WINDOW_MAXIMISED = 2 };
inline constexpr size_t LAYOUT_VIEW_LIMIT = 50;  // the view registry's size

struct WindowPlacement {
  int16_t state = WINDOW_NORMAL;
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // only kept for a normal window
  bool operator==(const WindowPlacement&) const = default;
};

struct ViewPlacement {
  uint16_t kind = 0;  // the view registry's kind word
  WindowPlacement place;
  bool operator==(const ViewPlacement&) const = default;
};

struct Layout {
  WindowPlacement frame;
  std::array<WindowPlacement, 3> permanent;  // track sheet, song editor, tempo map
  std::vector<ViewPlacement> views;
  bool operator==(const Layout&) const = default;
};

// 1 written; 0 when the file cannot be created (reported) or a write fails (message 2).
int SaveLayout(Host& host, const Layout& layout, const std::string& path);
// Reads as much of the layout as the file holds into layout, in file order, so the caller can
// restore what was read. Returns 0 when the file cannot be opened (reported unless the path
// is exactly "morvane.lay") or is short or damaged (message 4).
int ReadLayout(Host& host, const std::string& path, Layout& layout);

}  // namespace morvane::files
