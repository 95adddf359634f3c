// The "TRKNAME" question of the Name column ("Track Name": one edit of at most 20 characters),
// until the track dialogs come from the resource templates.
#pragma once

#include <QWidget>

#include "views/track_settings_steps.h"

namespace morvane::views {

// Asks with a dialog owned by owner; control characters typed or pasted are dropped.
NameAsker track_name_dialog(QWidget* owner);

}  // namespace morvane::views
