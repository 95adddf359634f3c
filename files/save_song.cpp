// File > Save, File > Save As and the autosave.
#include "files/save_song.h"

#include "files/LOADFILE.h"
#include "files/file_io.h"
#include "song/EDIT.h"

namespace morvane::files {

using namespace song;

namespace {

// Shows nothing: the autosave's failures are not reported.
class SilentHost : public Host {
 public:
  // Keeps a reference, so the inner host has to outlive this object.
  explicit SilentHost(Host& inner) : inner_(inner) {}
  // Answers OK at once, so a writer that asks something carries on without waiting for the user.
  int message_box(std::string_view, std::string_view, Buttons, Icon, bool) override {
    return ANSWER_OK;
  }
  void beep() override {}
  void begin_wait() override { inner_.begin_wait(); }
  void end_wait() override { inner_.end_wait(); }
  void deliver_notice(const ViewNotice& notice) override { inner_.deliver_notice(notice); }
  std::string load_string(int id) override { return inner_.load_string(id); }
  std::vector<uint8_t> load_rcdata(std::string_view name) override {
    return inner_.load_rcdata(name);
  }

 private:
  Host& inner_;
};

}  // namespace

// The extension alone picks the format. Comments go only with a song file, after it was written,
// and their outcome does not alter the result. The modified mark is cleared only on success.
int save_song(Song& song, const std::string& path, const MidiExportOptions& options,
              const CommentText* comments) {
  int ok;
  if (has_extension(path, ".MID")) {
    ok = save_midi_file(song, path, options);
  } else {
    ok = write_song_file(song, path);
    if (ok && comments) WriteComments(*song.host, path, *comments);
  }
  if (ok) clear_modified(song);
  return ok;
}

std::string autosave_path(const std::string& current_name) {
  if (current_name.empty()) return "backup.sng";
  if (!has_extension(current_name, ".MID")) return current_name;
  // The folder is kept with its slash: /a/TUNE.MID gives /a/backup.sng, so song data never lands
  // in the MIDI file.
  const size_t slash = current_name.rfind('/');
  return slash == std::string::npos ? "backup.sng"
                                    : current_name.substr(0, slash + 1) + "backup.sng";
}

int autosave_song(Song& song, const std::string& current_name) {
  Host* shown = song.host;
  SilentHost quiet(*shown);
  // The quiet host lives on this stack frame, so the real one must be back before returning. The
  // modified mark is not cleared here, unlike in save_song.
  song.host = &quiet;
  const int ok = write_song_file(song, autosave_path(current_name));
  song.host = shown;
  return ok;
}

}  // namespace morvane::files
