// The session's sequences: start-up, New, Open, Save, the autosave and closing.
#include "session/session.h"

#include <filesystem>

#include "commands/key_signature.h"
#include "files/LOADFILE.h"
#include "files/save_song.h"
#include "song/EDIT.h"

namespace morvane::session {

namespace {

// The song is given its host before the engine registers with it.
song::Song& with_host(song::Song& song, Host& host) {
  song.host = &host;
  return song;
}

// The working directories start in the current one when its name is short enough for the
// dialogs' 32-character field, else empty.
void start_in_current_directory(files::Directories& dirs) {
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  if (error || here.size() > 32) return;
  for (char* d : {dirs.song, dirs.setup, dirs.layout, dirs.mute_map})
    here.copy(d, files::DIRECTORY_BYTES - 1);
}

// A song file takes its comments along when it has some, or when a comment file beside it
// has to lose the ones it held; otherwise no empty comment file is left beside it.
const files::CommentText* comments_to_write(const files::CommentText& comments,
                                            const std::string& path) {
  std::error_code error;
  if (comments[0] != '\0' || std::filesystem::exists(files::comment_path(path), error))
    return &comments;
  return nullptr;
}

}  // namespace

Session::Session(Host& h, std::string temp_dir)
    : host(h), engine(with_host(song, h)), undo(std::move(temp_dir)) {
  engine.undo = &undo;
  keys.note_names = song::note_name_table(0);
}

Session::~Session() {
  shut_down();
}

std::string Session::title() const {
  return "Morvane - " + (file_name.empty() ? std::string("(untitled)") : file_name);
}

int Session::start_up(const engine::DriverLoader& load) {
  engine_failed_ = !engine.OpenEngine(load);
  if (!engine.InitEngineSettings()) {
    engine.CloseEngine();
    return 0;
  }
  user = files::ReadProfile(files::ProfileFile(files::profile_path()));
  engine.InstallTempoMap();
  if (!files::load_instrument_db(instruments, host, song.instrument_db_name)) return 0;
  keys.note_names = song::note_name_table(0);
  start_in_current_directory(directories);
  return 1;
}

void Session::windows_ready(const std::string& command_line_song) {
  engine.windows_opened();
  if (files::ReadConfiguration(song, directories, program_path("morvane.cfg"), instruments))
    send_song_settings();
  std::error_code error;
  if (!command_line_song.empty() && std::filesystem::is_regular_file(command_line_song, error))
    (void)open(command_line_song);
  engine.RewindToZero();
  post_notice(&host, ViewNotice::refresh());
  engine.start_engine_timer();
}

void Session::new_song() {
  files::start_new_song(song, instruments);
  engine.ApplySettings(song.seqdefaults);
  engine.SendSettings(song.seqdefaults);
  engine.RewindToZero();
  song::clear_modified(song);
  comments.fill('\0');
  file_name.clear();
  file_kind = files::FileKind::SongFile;
  post_notice(&host, {NoticeKind::SongReplaced});
  post_notice(&host, ViewNotice::refresh(ALL_TRACKS, true));
  post_notice(&host, {NoticeKind::Faders});
  post_notice(&host, {NoticeKind::Title});
  engine.LocateDriver();
}

int Session::open(const std::string& path, const files::OpenOptions& options) {
  if (transport_running()) return 1;
  const files::FileKind kind = files::file_kind(path);
  const int ok = files::open_file(song, path, options, instruments);
  if (!ok) {
    // The reader has shown its message; a damaged file may have left a new song behind.
    post_notice(&host, ViewNotice::refresh(ALL_TRACKS, true));
    return 0;
  }
  file_name = path;
  file_kind = kind;
  after_load();
  return 1;
}

void Session::after_load() {
  song::clear_modified(song);
  undo.invalidate();
  comments.fill('\0');
  (void)files::ReadComments(host, file_name, comments);
  send_song_settings();
  engine.RewindToZero();
  post_notice(&host, {NoticeKind::SongReplaced});
  post_notice(&host, ViewNotice::refresh(ALL_TRACKS, true));
  post_notice(&host, {NoticeKind::Faders});
  post_notice(&host, {NoticeKind::Title});
}

void Session::send_song_settings() {
  engine.SendSettings(song.seqinfo);
  engine.PrePlaySends();
  if (!commands::set_key(song, song.seqinfo.key, keys)) keys.note_names = song::note_name_table(0);
}

int Session::save() {
  if (file_name.empty()) return 0;
  const int ok =
      files::save_song(song, file_name, export_options, comments_to_write(comments, file_name));
  if (!ok) song.song_modified = true;
  post_notice(&host, {NoticeKind::Title});
  return ok;
}

int Session::save_as(const std::string& path) {
  file_name = path;
  file_kind = files::file_kind(path);
  return save();
}

int Session::read_setup(const std::string& path) {
  if (!files::ReadConfiguration(song, directories, path, instruments)) return 0;
  send_song_settings();
  return 1;
}

int Session::write_setup(const std::string& path) {
  return files::WriteConfiguration(song, directories, path);
}

void Session::minute_tick() {
  if (!user.autosave) return;
  if (++autosave_minutes_ < user.interval) return;
  autosave_minutes_ = 0;
  (void)files::autosave_song(song, file_name);
}

void Session::shut_down() {
  if (shut_down_) return;
  shut_down_ = true;
  if (user.save_settings && engine.windows_ready())
    (void)files::WriteConfiguration(song, directories, program_path("morvane.cfg"));
  engine.CloseEngine();
}

}  // namespace morvane::session
