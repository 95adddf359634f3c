// The printer the score prints on: chosen in the print set-up dialog, or the system's default
// printer until one is chosen.
#pragma once

#include <QPrinter>
#include <QWidget>
#include <memory>

namespace morvane {

class PrinterChoice {
 public:
  // The print set-up dialog; true when the user confirmed a printer.
  bool PrinterSetup(QWidget* owner);
  bool chosen() const { return chosen_; }
  // The printer to print on: the chosen one, else the default printer; null when the
  // system has none.
  QPrinter* GetPrinter();
  QString GetPrinterDevice();

 private:
  std::unique_ptr<QPrinter> printer_;
  bool chosen_ = false;
};

}  // namespace morvane
