// Reading and writing the layout file.
#include "files/layout_file.h"

#include "files/file_io.h"
#include "song/messages.h"

namespace morvane::files {

namespace {

// Stores window placements as a stream of 16-bit words: the frame, the permanent windows, a view
// count, then a kind word and a placement for each view. put and get must change together, because
// nothing in the stream marks where a placement ends: a normal window takes 10 bytes, any other
// state 2.
void put(SafeFileWriter& out, const WindowPlacement& w) {
  out.u16(static_cast<uint16_t>(w.state));
  if (w.state != WINDOW_NORMAL) return;
  for (int16_t v : {w.left, w.top, w.right, w.bottom}) out.u16(static_cast<uint16_t>(v));
}

bool get(ByteCursor& in, WindowPlacement& w) {
  if (in.remaining() < 2) return false;
  const int16_t state = in.i16();
  if (state < WINDOW_NORMAL || state > WINDOW_MAXIMISED) return false;
  // Clears any old rectangle, so a window that is not normal ends up with zero coordinates.
  w = WindowPlacement{state};
  if (state != WINDOW_NORMAL) return true;
  if (in.remaining() < 8) return false;
  w.left = in.i16();
  w.top = in.i16();
  w.right = in.i16();
  w.bottom = in.i16();
  return true;
}

bool read_all(ByteCursor& in, Layout& layout) {
  if (!get(in, layout.frame)) return false;
  for (WindowPlacement& w : layout.permanent)
    if (!get(in, w)) return false;
  if (in.remaining() < 2) return false;
  const uint16_t count = in.u16();
  if (count > LAYOUT_VIEW_LIMIT) return false;
  for (uint16_t i = 0; i < count; ++i) {
    ViewPlacement v;
    if (in.remaining() < 2) return false;
    v.kind = in.u16();
    if (!get(in, v.place)) return false;
    // A view is added only after its kind and placement were both read, so a file cut short keeps
    // the complete views before the cut.
    layout.views.push_back(v);
  }
  return true;
}

}  // namespace

int SaveLayout(Host& host, const Layout& layout, const std::string& path) {
  WaitCursor wait(host);
  SafeFileWriter out(path);
  if (failed_to_open(host, out)) return 0;
  put(out, layout.frame);
  for (const WindowPlacement& w : layout.permanent) put(out, w);
  // The cap matches the limit read_all enforces, so a layout of 60 views is saved as its first 50
  // and can be read back.
  const size_t count = std::min(layout.views.size(), LAYOUT_VIEW_LIMIT);
  out.u16(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    out.u16(layout.views[i].kind);
    put(out, layout.views[i].place);
  }
  if (!out.commit()) {
    ShowMessage(host, MSG_WRITE_PROBLEM);
    return 0;
  }
  return 1;
}

int ReadLayout(Host& host, const std::string& path, Layout& layout) {
  FileBytes file = read_whole_file(path);
  if (file.error) {
    if (path != "morvane.lay") ReportFileError(host, open_error(file.error, path));
    return 0;
  }
  layout = Layout{};
  ByteCursor in(file.bytes);
  if (!read_all(in, layout)) {
    ShowMessage(host, MSG_READ_PROBLEM);
    return 0;
  }
  return 1;
}

}  // namespace morvane::files
