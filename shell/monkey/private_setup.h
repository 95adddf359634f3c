// A monkey run's own set-up files. The monkey ticks every option it finds, Save Layout on Exit
// and Save Settings on Exit among them, so a run must neither read nor write the user's
// profile, driver configuration, layout or settings. While it lives, the profile folder
// (XDG_CONFIG_HOME) is a fresh one and the program's directory is a scratch folder of links to
// the real one's files, where the set-up files the run writes stay.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <string>

namespace morvane {

class PrivateSetup {
 public:
  PrivateSetup();
  ~PrivateSetup();
  PrivateSetup(const PrivateSetup&) = delete;
  PrivateSetup& operator=(const PrivateSetup&) = delete;

  bool ok() const { return ok_; }

 private:
  QTemporaryDir dir_;
  std::string program_directory_;
  QByteArray config_home_;
  bool had_config_home_ = false;
  bool ok_ = false;
};

}  // namespace morvane
