// The track sheet's first picture, drawn on a side thread into an image that the first paint
// copies when it would draw the same picture. The thread starts when the sheet is made and
// sets the list font up there (a thread's fonts and their glyphs are its own) while the
// program starts; the picture follows once the sheet's size, scroll position and contents are
// those the first paint will show.
#pragma once

#include <QFont>
#include <QImage>
#include <future>
#include <optional>

#include "shell/side_thread.h"
#include "views/sheet_picture.h"

namespace morvane::views {

class SheetPictureAhead {
 public:
  // For pictures in font, likely at that device pixel ratio.
  SheetPictureAhead(const QFont& font, qreal ratio);
  // Without a picture given, the thread ends once the font is set up.
  ~SheetPictureAhead();
  SheetPictureAhead(const SheetPictureAhead&) = delete;
  SheetPictureAhead& operator=(const SheetPictureAhead&) = delete;

  // Has the thread draw picture, its dirty rectangle the whole image, in an image of that
  // ratio, the font resolved at dpi as on the window. Once only.
  void draw(SheetPicture picture, qreal ratio, int dpi);
  // The first call only: waits for the drawing, and hands out the image when it is the picture
  // a paint of p would draw; null otherwise.
  QImage take_image_for(const QPainter& p, const SheetPicture& picture);

 private:
  void work();

  QFont font_;  // the thread's own
  qreal likely_ratio_;
  std::optional<SheetPicture> picture_;
  QImage image_;  // made empty by draw, drawn by the thread
  bool taken_ = false;
  // The thread waits for the picture and tells when it is drawn, before it lets its fonts go.
  std::promise<void> given_, drawn_;
  std::future<void> given_future_ = given_.get_future();
  std::future<void> drawn_future_ = drawn_.get_future();
  SideThread thread_;  // last: it starts once the rest is made, and is joined first
};

}  // namespace morvane::views
