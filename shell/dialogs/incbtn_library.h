// INCBTN, loaded by name from the program's directory: the frame loads it when it is created,
// and the dialog loader asks it for a button whenever a template holds an "IncButton".
#pragma once

#include <QString>
#include <QWidget>

namespace morvane::dialogs {

inline constexpr const char* INCBTN_FILE_NAME = "libincbtn.so";

// Loads libincbtn.so from dir; true when it is (or already was) loaded.
bool load_incbtn(const QString& dir);
void unload_incbtn();
bool incbtn_loaded();
// A new button from the library, or null when it is not loaded.
QWidget* create_inc_button(QWidget* parent);

}  // namespace morvane::dialogs
