// The about box.
#include "shell/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/mrvres.h"

namespace morvane {

namespace {
// Builds the whole dialog in its constructor, with the icon beside the texts and the button below,
// so the caller only has to run it.
constexpr int VERSION_CONTROL = 100;
}

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName("ABOUTBOX");
  setWindowTitle("About Morvane");
  auto* icon = new QLabel;
  icon->setPixmap(mrvres::icon("MrvIcon").pixmap(64, 64));
  auto* name = new QLabel("<b>Morvane</b>");
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  name->setFont(big);
  auto* version = new QLabel(QString("Version %1").arg(PRODUCT_VERSION));
  // The control number is kept twice, here as text and below as a property. A change of
  // VERSION_CONTROL has to be made in this name too.
  version->setObjectName("ctl100");
  version->setProperty("ctlId", VERSION_CONTROL);
  auto* what = new QLabel(
      "A multi-track MIDI sequencer.\nFonts: DSEG7 (OFL), DejaVu, and the "
      "Morvane music fonts (OFL).");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addWidget(name);
  text->addWidget(version);
  text->addSpacing(8);
  text->addWidget(what);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(text);
  // Only this layout is given the dialog. Adding the inner layout and the buttons to it makes the
  // dialog the parent of all the widgets, which it then deletes with itself.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
}

}  // namespace morvane
