// Printer set-up.
#include "shell/printer_setup.h"

#include <QPrintDialog>
#include <QPrinterInfo>

namespace morvane {

// Holds one printer, which the set-up dialog works on directly and which GetPrinter returns once a
// dialog has been accepted, cancelling later ones leaving that choice in force.
bool PrinterChoice::PrinterSetup(QWidget* owner) {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer_.get(), owner);
  dialog.setWindowTitle("Print Setup");
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  if (dialog.exec() != QDialog::Accepted) return false;
  chosen_ = true;
  return true;
}

QPrinter* PrinterChoice::GetPrinter() {
  if (chosen_) return printer_.get();
  const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
  if (fallback.isNull()) return nullptr;
  // Until a printer is chosen, each call replaces the object, so a pointer from an earlier call
  // must not be kept.
  printer_ = std::make_unique<QPrinter>(fallback, QPrinter::HighResolution);
  return printer_.get();
}

QString PrinterChoice::GetPrinterDevice() {
  QPrinter* p = GetPrinter();
  return p ? p->printerName() : QString();
}

}  // namespace morvane
