// The about box "ABOUTBOX": the product, its version in control 100, and OK.
#pragma once

#include <QDialog>

namespace morvane {

inline constexpr const char* PRODUCT_VERSION = "2.0 Beta 6";

class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* owner);
};

}  // namespace morvane
