// SONGOPENDLGPROC, SONGSAVEDLGPROC, FILEOPENDLGPROC and FILESAVEDLGPROC: one procedure whose
// differences (template, open or save, the song type buttons) are data.
#include "shell/dialogs/file_dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "shell/dialogs/file_name_rules.h"
#include "shell/dialogs/template_dialog.h"
#include "song/messages.h"

namespace morvane::dialogs {

namespace {

// Runs the four file dialogs through one procedure that keeps a current directory and a filter and
// rebuilds the lists from both. Picking a list entry only writes text into the name edit. OK reads
// that text back and either takes it as a new pattern, which keeps the dialog open, or resolves it
// to a path through open_target or save_target. Results go straight into the caller's request, and
// its directory may already have changed when the user cancels.
constexpr int NAME_EDIT = 490, FILE_LIST = 470, DIRECTORY_LIST = 471, DIRECTORY_TEXT = 472;
constexpr int SONG_TYPE = 480, MIDI_TYPE = 481;
constexpr int NAME_LIMIT = 80;
// The callers keep their directories in 96-byte texts.
constexpr size_t DIRECTORY_LIMIT = 95;
constexpr const char* SONG_FILTER = "*.SNG";
constexpr const char* MIDI_FILTER = "*.MID";

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

class FileDialogProc : public DialogProc {
 public:
  FileDialogProc(Host& host, FileDialogRequest& request, bool save, bool song)
      : host_(host),
        request_(request),
        save_(save),
        song_(song),
        filter_(request.filter),
        type_filter_(request.filter) {
    directory_ = request.directory;
    // Only the listing's error matters here; an empty or unreadable start falls back to the
    // process's current directory, and init reads the entries through refresh.
    if (directory_.empty() || list_directory(directory_, filter_).error)
      directory_ = QDir::currentPath().toStdString();
  }

  void init(TemplateDialog& d) override {
    if (!request_.title.empty()) d.setWindowTitle(text(request_.title));
    if (auto* edit = d.control_as<QLineEdit>(NAME_EDIT)) edit->setMaxLength(NAME_LIMIT);
    refresh(d);
    // A save dialog offers just the file name: "/songs/a.sng" becomes "a.sng". Without an offer
    // the edit shows the filter, which OK would take as a pattern.
    const std::string offered =
        save_ ? std::filesystem::path(request_.offered).filename().string() : std::string();
    set_edit(d, offered.empty() ? filter_ : offered);
    if (QWidget* edit = d.control(NAME_EDIT)) edit->setFocus();
  }

  void command(TemplateDialog& d, int id, Notify n) override {
    if (id == NAME_EDIT && n == Notify::Edited) enable_ok(d);
    if (id == IDOK && n == Notify::Clicked) ok(d);
    if (id == IDCANCEL && n == Notify::Clicked) d.done(0);
    if (id == FILE_LIST && n == Notify::Selected) set_edit(d, selected(d, FILE_LIST));
    // ok reads the edit and not the list, so this relies on the selection having already copied
    // the name there.
    if (id == FILE_LIST && n == Notify::DoubleClicked) ok(d);
    if (id == DIRECTORY_LIST && n == Notify::Selected)
      set_edit(d, selected(d, DIRECTORY_LIST) + "/" + filter_);
    if (id == DIRECTORY_LIST && n == Notify::DoubleClicked) {
      change_directory(d, join_path(directory_, selected(d, DIRECTORY_LIST)));
      set_edit(d, filter_);
    }
    if ((id == SONG_TYPE || id == MIDI_TYPE) && n == Notify::Clicked) {
      // Both filters change, so the lists and the extension given to a plain name follow the
      // chosen type.
      filter_ = type_filter_ = id == SONG_TYPE ? SONG_FILTER : MIDI_FILTER;
      refresh(d);
      set_edit(d, filter_);
    }
  }

 private:
  std::string edit_text(TemplateDialog& d) {
    auto* edit = d.control_as<QLineEdit>(NAME_EDIT);
    return edit ? edit->text().toStdString() : std::string();
  }
  // Selects the whole text so that typing replaces it, and updates OK itself without waiting for
  // an edit notification.
  void set_edit(TemplateDialog& d, const std::string& s) {
    if (auto* edit = d.control_as<QLineEdit>(NAME_EDIT)) {
      edit->setText(text(s));
      edit->selectAll();
    }
    enable_ok(d);
  }
  void enable_ok(TemplateDialog& d) {
    if (QWidget* ok = d.control(IDOK)) ok->setEnabled(!edit_text(d).empty());
  }
  // Takes the plain name from UserRole because directory rows display it in brackets. No list or
  // no current item gives an empty string.
  std::string selected(TemplateDialog& d, int list_id) {
    auto* list = d.control_as<QListWidget>(list_id);
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
  }

  // Fills both lists and the directory text from the current directory.
  bool refresh(TemplateDialog& d) {
    // Listed before anything is cleared, so a failure leaves the old rows in place.
    const Listing listing = list_directory(directory_, filter_);
    if (listing.error) return false;
    if (auto* files = d.control_as<QListWidget>(FILE_LIST)) {
      files->clear();
      for (const std::string& f : listing.files) {
        // Passing the list as parent adds the item and hands it over; clear() deletes it on the
        // next refresh.
        auto* item = new QListWidgetItem(text(f), files);
        item->setData(Qt::UserRole, text(f));
      }
    }
    if (auto* dirs = d.control_as<QListWidget>(DIRECTORY_LIST)) {
      dirs->clear();
      for (const std::string& f : listing.directories) {
        auto* item = new QListWidgetItem("[" + text(f) + "]", dirs);
        item->setData(Qt::UserRole, text(f));
      }
    }
    if (auto* label = d.control_as<QLabel>(DIRECTORY_TEXT)) {
      const QString shown = text(directory_);
      label->setText(label->fontMetrics().elidedText(shown, Qt::ElideLeft, label->width()));
      label->setToolTip(shown);
    }
    // The buttons follow the filter by testing a sample name: "*.MID" matches only "x.mid", while
    // a typed "*.*" matches both samples.
    if (song_)
      for (int id : {SONG_TYPE, MIDI_TYPE})
        if (auto* b = d.control_as<QAbstractButton>(id))
          b->setChecked(matches_filter(id == SONG_TYPE ? "x.sng" : "x.mid", filter_));
    return true;
  }

  // Into another directory; one that cannot be read shows its message and the dialog stays
  // where it was.
  bool change_directory(TemplateDialog& d, const std::string& to) {
    // The new directory is tried before directory_ changes, so a failure has nothing to undo.
    const Listing listing = list_directory(to, filter_);
    if (listing.error) {
      ReportFileError(host_, {file_error_code(listing.error), to});
      return false;
    }
    directory_ = to;
    refresh(d);
    // Written at once, so a later Cancel still returns this directory. A path over the limit is
    // skipped and the request keeps its previous one.
    if (directory_.size() <= DIRECTORY_LIMIT) request_.directory = directory_;
    return true;
  }

  void ok(TemplateDialog& d) {
    const std::string typed = edit_text(d);
    if (typed.empty()) return;
    if (has_wildcard(typed)) {
      // "sub/*.MID": into sub, and the pattern becomes the filter.
      const size_t slash = typed.rfind('/');
      if (slash != std::string::npos &&
          !change_directory(d, join_path(directory_, typed.substr(0, slash + 1))))
        return;
      filter_ = slash == std::string::npos ? typed : typed.substr(slash + 1);
      // change_directory filled the lists with the old filter, so they are filled again with the
      // new one.
      refresh(d);
      set_edit(d, filter_);
      return;
    }
    if (save_) {
      // A refused name only beeps; the dialog stays open with the text in place to be corrected.
      const auto target = save_target(directory_, typed, type_filter_);
      if (!target) return host_.beep();
      request_.path = target->path;
      request_.exists = target->exists;
    } else {
      const auto target = open_target(directory_, typed, type_filter_);
      if (!target) return host_.beep();
      request_.path = *target;
    }
    // This is the directory of the lists, not of the chosen file: typing "/other/a.sng" sets path
    // but leaves directory_ alone.
    if (directory_.size() <= DIRECTORY_LIMIT) request_.directory = directory_;
    d.done(1);
  }

  Host& host_;
  FileDialogRequest& request_;
  const bool save_, song_;
  std::string filter_;
  // The filter whose extension a plain name gets: the caller's or the chosen type's, never
  // a pattern typed into the edit ("t*" would give "*").
  std::string type_filter_;
  // After construction this changes only to a directory that has just been listed without error.
  std::string directory_;
};

int run_file_dialog(const char* resource, QWidget* owner, Host& host, FileDialogRequest& r,
                    bool save, bool song) {
  // proc lives on this stack frame for the whole run. Any result but 1, a failure included, counts
  // as Cancel.
  FileDialogProc proc(host, r, save, song);
  return run_template(resource, owner, proc) == 1 ? 1 : 0;
}

}  // namespace

int SongOpenDialog(QWidget* owner, Host& host, FileDialogRequest& r) {
  return run_file_dialog("SongOpen", owner, host, r, false, true);
}
// Saving shares the opening template; only the save flag differs.
int SongSaveDialog(QWidget* owner, Host& host, FileDialogRequest& r) {
  return run_file_dialog("SongOpen", owner, host, r, true, true);
}
int FileOpenDialog(QWidget* owner, Host& host, FileDialogRequest& r) {
  return run_file_dialog("FileOpen", owner, host, r, false, false);
}
int FileSaveDialog(QWidget* owner, Host& host, FileDialogRequest& r) {
  return run_file_dialog("FileOpen", owner, host, r, true, false);
}

}  // namespace morvane::dialogs
