// MXSETUP's window: the driver's outputs and inputs as the driver reports them (state and
// reason included), and the settings of its configuration file (synchronisation included), saved
// atomically. The program reads the file when it starts, which the window says.
#pragma once

#include <QWidget>

#include "midimux/tools/devices.h"
#include "mxsetup/driver_setup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace morvane::mxsetup {

class MxSetupWindow : public QWidget {
 public:
  // devices: what the driver reported; config_path: the file to edit.
  MxSetupWindow(const midimux::DeviceList& devices, std::string config_path,
                QWidget* parent = nullptr);

  // Saves the fields; false (with the reason shown) when a value is refused or the write
  // failed, the old file then left as it was.
  bool save();
  DriverSetup fields() const;
  const QString& status() const;

 private:
  QWidget* device_table(const char* title, const std::vector<midimux::DeviceEntry>& list);
  QWidget* settings_form();
  QWidget* sync_form();
  void load();
  void fail(const QString& text);

  std::string path_;
  std::string old_text_;
  bool readable_ = true;
  QLineEdit *outputs_, *inputs_, *soundfont_, *connect_out_, *connect_in_, *capture_;
  QSpinBox *alsa_outputs_, *port_, *channel_, *accent_, *key_, *speaker_accent_, *speaker_key_;
  QComboBox *sync_source_, *mtc_rate_;
  QSpinBox *sync_input_, *sync_timeout_;
  QLineEdit *clock_out_, *mtc_out_;
  QLabel* status_;
  QPushButton* save_;
  QString status_text_;
};

}  // namespace morvane::mxsetup
