// Builds the views' windows for the frame, wired to the session's song and engine.
#include "views/view_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "session/dialog_runner.h"
#include "session/session.h"
#include "views/track_sheet.h"
#include "views/views_engine_ui.h"

namespace morvane {

namespace {

// After a transport button: the keyboard goes back to the active child, else the frame.
void return_focus(QWidget* frame) {
  // With no active child the focus falls through to the frame itself. The focus goes to the widget
  // inside the subwindow, not to its MDI wrapper.
  if (auto* mdi = frame->findChild<QMdiArea*>(); mdi && mdi->activeSubWindow()) {
    mdi->activeSubWindow()->widget()->setFocus();
    return;
  }
  frame->setFocus();
}

}  // namespace

QWidget* make_view_window(const QString& class_name, const WindowContext& context,
                          QWidget* parent) {
  if (!context.session) return nullptr;
  session::Session& s = *context.session;
  // The hub holds its windows in QPointers, which turn null when a window is destroyed, so closing
  // one leaves no dangling pointer here.
  views::ViewsEngineUi& ui = views::ViewsEngineUi::of(s.engine, context.frame);
  if (class_name == "Transport") {
    auto* bar = new views::Transport(s.engine, context.screen_class, context.cw,
                                     {context.bitmap, context.cursor}, parent);
    QWidget* frame = context.frame;
    // Copies the frame pointer rather than holding the context reference, which may end before the
    // bar does. The frame must outlive the bar's last button release.
    if (frame) bar->set_return_focus([frame] { return_focus(frame); });
    ui.transport = bar;
    return bar;
  }
  if (class_name == "TrkSheet") {
    auto* sheet = new views::TrkSheet(s.song, s.engine, parent);
    sheet->run_command = context.run_command;
    sheet->show_help = context.show_help_topic;
    // Without a runner ask_name is left as the sheet made it. The lambda keeps the raw pointer, so
    // the runner must live as long as the sheet can ask.
    if (session::DialogRunner* dialogs = context.dialogs)
      sheet->ask_name = [dialogs](int track, std::string_view name) -> std::optional<std::string> {
        session::TrackNameChoice choice{track, std::string(name)};
        // Nothing returned means not confirmed, which stays distinct from a confirmed empty name.
        if (dialogs->track_name(choice) != session::DIALOG_OK) return std::nullopt;
        return choice.name;
      };
    ui.sheet = sheet;
    return sheet;
  }
  return nullptr;
}

void ready_first_view_picture_ahead(QWidget& window) {
  // The cast gives null for other windows, such as the transport bar, which are passed over.
  if (auto* sheet = qobject_cast<views::TrkSheet*>(&window)) sheet->ready_first_picture_ahead();
}

void draw_first_view_pictures_ahead(QWidget& frame) {
  // The search is recursive, so it reaches sheets nested inside MDI subwindows.
  for (views::TrkSheet* sheet : frame.findChildren<views::TrkSheet*>())
    sheet->draw_first_picture_ahead();
}

}  // namespace morvane
