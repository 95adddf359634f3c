// The program's widget style: the desktop's own, with the program's artwork for the icons the
// frame and its subwindows ask for while the first frame is made.
#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace morvane {

// The toolkit's icons for these are PNG files, and the first PNG a program reads makes Qt load
// every image-format plugin it has, to ask each whether it reads PNG; ours are SVG.
class ProgramStyle : public QProxyStyle {
 public:
  // Wraps the style the application has now, which it takes over.
  ProgramStyle();
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override;

 private:
  // Each subwindow asks for the same few icons: each is drawn from its source once.
  mutable QHash<StandardPixmap, QIcon> own_;
};

// Installs it for the whole application, after the resource bundle is loaded; once.
void install_program_style();

}  // namespace morvane
