// Command dispatch, window commands and menu state.
#include "shell/frame_commands.h"

#include <QMdiSubWindow>

#include "commands/command_table.h"
#include "shell/mrvres.h"
#include "shell/view_command_event.h"
#include "shell/window_factory.h"
#include "shell/window_layout.h"
#include "song/messages.h"
#include "song/program_directory.h"
#include "tools/demo_song.h"

namespace morvane {

namespace {

using commands::CommandTable;

// Routes a command id to the code that carries it out. run looks the id up in the command table:
// an unknown id goes to the active child, a known one runs on the session with dialogs_. When the
// table hands a window command back, dialogs_ calls window_command, which acts on the frame, opens
// a view or forwards the id to the active child. Menu state comes from the same table, and both
// paths first refresh the window facts kept in the session.
struct NewView {
  int id;
  const char* cls;
  const char* title;
  const char* icon;
  int kind;
};
// new_view searches these rows by id and new_view_of_kind by kind. cls picks the window that
// make_window builds, and kind is what the registry records. A further view needs a row here and a
// case in window_command, or its id would go to the active child instead.
constexpr NewView NEW_VIEWS[] = {
    {commands::CMD_NEW_NOTE_EDITOR, "NoteEdit", "Note Editor:1", "noteedit", VIEW_NOTE_EDITOR},
    {commands::CMD_NEW_EVENT_LIST, "EvList", "Event List:1", "evntlist", VIEW_EVENT_LIST},
    {commands::CMD_NEW_VELOCITY, "Velocity", "Velocity:1", "velocity", VIEW_VELOCITY},
    {commands::CMD_NEW_AFTER_TOUCH, "AfterTouch", "After Touch:1", "hand", VIEW_AFTER_TOUCH},
    {commands::CMD_NEW_PITCH_BEND, "PitchBend", "Pitch Bend:1", "Guitar", VIEW_PITCH_BEND},
    {commands::CMD_NEW_CONTROLLERS, "Controller", "Controllers:1", "Controls", VIEW_CONTROLLERS},
    {commands::CMD_NEW_FADERS, "Faders", "Faders", "Faders", VIEW_FADERS},
    {commands::CMD_NEW_STAFF, "Staff", "Staff:1", "staff", VIEW_STAFF},
};

constexpr const char* SAVE_CURRENT_CHANGES = "Save current changes?";

// Gives the editor widget inside the active MDI subwindow, not the subwindow itself, because
// properties are read from the editor and commands are posted to it.
QWidget* active_child(const Morvane& frame) {
  QMdiSubWindow* sub = frame.mdi()->activeSubWindow();
  return sub ? sub->widget() : nullptr;
}

}  // namespace

FrameCommands::FrameCommands(session::Session& session, Morvane& frame, Host& host)
    : session_(session),
      frame_(frame),
      host_(host),
      dialogs_(session, &frame, [this](int id) { window_command(id); }) {}

// Copies what the table needs to know about the windows into the session, so it must run before
// the table is asked about or told to run a command. A window without the "zoomable" or "canUndo"
// property counts as false.
void FrameCommands::update_window_facts() {
  QWidget* active = active_child(frame_);
  session_.windows.zoomable = active && active->property("zoomable").toBool();
  session_.windows.staff_open = false;
  // Cleared before the loop because the flag is gathered with |=: one staff window that can undo
  // is enough, whether or not it is active.
  session_.windows.staff_can_undo = false;
  for (const ViewRegistry::Entry& e : frame_.registry().entries()) {
    if (!e.window || e.kind != VIEW_STAFF) continue;
    session_.windows.staff_open = true;
    session_.windows.staff_can_undo |= e.window->property("canUndo").toBool();
  }
}

void FrameCommands::run(int id) {
  if (!CommandTable::find(id)) {
    send_to_active_child(id);
    return;
  }
  update_window_facts();
  (void)CommandTable::run(id, session_, dialogs_);
}

CommandState FrameCommands::state(int id) {
  update_window_facts();
  CommandState s;
  s.enabled = CommandTable::enabled(id, session_);
  s.checked = CommandTable::checked(id, session_);
  const commands::CommandEntry* entry = CommandTable::find(id);
  const std::string text = CommandTable::menu_text(id, session_);
  // The text is filled in only when the session changes it, for example to name what would be
  // undone; otherwise s.text stays empty.
  if (entry && text != entry->menu_text) {
    s.text = QString::fromStdString(text);
    // The new text replaces the whole label, so the accelerator is added again after a tab. Its
    // length is passed along, so no terminating zero is needed.
    if (!entry->accelerator_text.empty())
      s.text +=
          "\t" + QString::fromUtf8(entry->accelerator_text.data(), entry->accelerator_text.size());
  }
  return s;
}

void FrameCommands::help(int id) {
  const commands::CommandEntry* entry = CommandTable::find(id);
  // The tests run from left to right, so the help window is created only for a command that has a
  // topic number. A number missing from the topic table also ends in the message.
  if (!entry || entry->help_topic == 0 || !help_window().show_topic(entry->help_topic))
    ShowMessage(host_, commands::MSG_NO_HELP);
}

HelpWindow& FrameCommands::help_window() {
  // help_ is a QPointer and becomes null when the window is destroyed, so the next request builds
  // a new one. The frame is its parent and deletes it at the latest.
  if (!help_) help_ = new HelpWindow(&frame_);
  return *help_;
}

void FrameCommands::send_to_active_child(int id) {
  // With no active child the command is dropped silently.
  if (QWidget* child = active_child(frame_)) post_view_event(child, id, 0);
}

QWidget* FrameCommands::new_view_of_kind(int kind) {
  for (const NewView& v : NEW_VIEWS)
    if (v.kind == kind) return new_view(v.id);
  return nullptr;
}

bool FrameCommands::open_song(const QString& path) {
  if (!path.isEmpty()) return session_.open(path.toStdString()) == 1;
  // The current song is replaced before the demo is built, so a failed build returns false with
  // the old song already gone. The windows are told to refresh only after a successful build.
  session_.new_song();
  if (!cli::build_demo_song(session_.song)) return false;
  post_notice(&host_, ViewNotice::refresh(ALL_TRACKS, true));
  return true;
}

void FrameCommands::save_layout() {
  session::FileQuestion q{session::FileDialog::SaveLayout, session_.directories.layout, {}};
  if (dialogs_.file_name(q) != session::DIALOG_OK) return;
  (void)files::SaveLayout(host_, capture_layout(frame_), q.path);
}

void FrameCommands::restore_layout_file() {
  session::FileQuestion q{session::FileDialog::OpenLayout, session_.directories.layout, {}};
  if (dialogs_.file_name(q) != session::DIALOG_OK) return;
  files::Layout layout;
  // The file is read into a local layout first, so a failed read leaves the open windows alone.
  // restore_layout then gets a callback that opens a view by its registry kind.
  if (!files::ReadLayout(host_, q.path, layout)) return;
  restore_layout(frame_, layout, [this](int kind) { return new_view_of_kind(kind); });
}

QWidget* FrameCommands::new_view(int id) {
  for (const NewView& v : NEW_VIEWS) {
    if (v.id != id) continue;
    // Checked before the window is made, so a full registry leaves nothing to undo.
    if (!frame_.registry().HasFreeViewSlot()) return nullptr;
    QWidget* window = make_window(v.cls, frame_.context(), nullptr);
    window->setWindowTitle(v.title);
    // The view was made without a parent; the new subwindow takes it over, and WA_DeleteOnClose
    // then destroys both when the user closes it.
    QMdiSubWindow* sub = frame_.mdi()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(mrvres::icon(v.icon));
    frame_.registry().RegisterView(window, v.kind);
    sub->show();
    return window;
  }
  return nullptr;
}

void FrameCommands::window_command(int id) {
  using namespace commands;
  switch (id) {
    case CMD_EXIT:
      // close() goes through the frame's closeEvent, so the close guard can still keep the program
      // running.
      frame_.close();
      break;
    case CMD_HELP_INDEX:
      help_window().show_index();
      break;
    case CMD_HELP_KEYBOARD:
      help_window().search("keys");
      break;
    case CMD_HELP_USING:
      help_window().show_using_help();
      break;
    case CMD_TILE_VERTICAL:
      frame_.tile_vertical();
      break;
    case CMD_TILE_HORIZONTAL:
      frame_.tile_horizontal();
      break;
    case CMD_CASCADE:
      frame_.cascade();
      break;
    case CMD_ARRANGE_ICONS:
      frame_.arrange_icons();
      break;
    case CMD_CLOSE_ALL:
      frame_.close_all();
      break;
    case CMD_SAVE_LAYOUT:
      save_layout();
      break;
    case CMD_RESTORE_LAYOUT:
      restore_layout_file();
      break;
    case CMD_NEW_NOTE_EDITOR:
    case CMD_NEW_EVENT_LIST:
    case CMD_NEW_VELOCITY:
    case CMD_NEW_AFTER_TOUCH:
    case CMD_NEW_PITCH_BEND:
    case CMD_NEW_CONTROLLERS:
    case CMD_NEW_FADERS:
    case CMD_NEW_STAFF:
      new_view(id);
      break;
    default:
      // Any id without a case above belongs to an editor window and is passed on to the active
      // one.
      send_to_active_child(id);
      break;
  }
}

// Answering No goes on with the close and drops the changes. run returns no result, so after Yes
// the song's modified flag shows whether the save took place.
bool FrameCommands::may_close() {
  if (session_.song.song_modified) {
    const int answer = host_.message_box(SAVE_CURRENT_CHANGES, CAPTION, Buttons::YesNoCancel,
                                         Icon::Question, false);
    if (answer == ANSWER_CANCEL) return false;
    if (answer == ANSWER_YES) {
      run(commands::CMD_SAVE);
      // A save that was cancelled or failed keeps the program, so the song is not lost.
      if (session_.song.song_modified) return false;
    }
  }
  // Reached only once the close is agreed, so a cancelled exit writes no layout. The result is
  // ignored: a failed layout save does not stop the program from closing.
  if (session_.user.save_layout)
    (void)files::SaveLayout(host_, capture_layout(frame_),
                            program_path(LAYOUT_FILE_NAME));
  return true;
}

}  // namespace morvane
