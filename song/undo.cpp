// The undo file: snapshot and restore, in a private directory of the user's. A restore reads
// and checks the whole file before it changes anything, so a short or damaged file leaves the
// song as it was.
#include "song/undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "song/CONDUCT.h"
#include "song/EDIT.h"
#include "song/messages.h"

namespace morvane::song {

namespace {

constexpr const char* UNDO_FILE_NAME_Z = "morvane.und";
static_assert(std::string_view(UNDO_FILE_NAME_Z) == UNDO_FILE_NAME);
constexpr size_t TRKINFO_BYTES = sizeof(TrkInfo) * NUM_TRACKS;  // 12288
constexpr size_t PATINFO_BYTES = 8 * NUM_TRACKS;                // 512
constexpr size_t WRITE_CHUNK = 1 << 20;
constexpr size_t DIRECT_WRITE = 1 << 16;
constexpr size_t MAX_UNDO_BYTES = size_t{1} << 31;
// Tracks read from a file are held to a size the song can work with.
constexpr uint32_t MAX_TRACK_RECORDS = 16 * EVENT_LIMIT;

// Buffered writer over a descriptor; remembers the first failure.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) { buffer_.reserve(WRITE_CHUNK); }
  void put(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (n >= DIRECT_WRITE) {  // a whole track goes to the file as it lies in memory
      flush();
      write_all(p, n);
      return;
    }
    while (n > 0 && ok_) {
      const size_t take = std::min(n, WRITE_CHUNK - buffer_.size());
      buffer_.insert(buffer_.end(), p, p + take);
      p += take;
      n -= take;
      if (buffer_.size() == WRITE_CHUNK) flush();
    }
  }
  void put32(uint32_t v) { put(&v, 4); }
  void put16(uint16_t v) { put(&v, 2); }
  bool finish() {
    flush();
    return ok_;
  }

 private:
  void flush() {
    write_all(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  void write_all(const uint8_t* p, size_t n) {
    size_t done = 0;
    while (ok_ && done < n) {
      const ssize_t w = ::write(fd_, p + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0)
        ok_ = false;
      else
        done += static_cast<size_t>(w);
    }
  }
  int fd_;
  bool ok_ = true;
  std::vector<uint8_t> buffer_;
};

// Reader over the bytes of the whole file; every take checks what is left.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  const uint8_t* take(size_t n) {
    if (bytes_.size() - at_ < n) return nullptr;
    const uint8_t* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }
  bool take32(uint32_t& v) {
    const uint8_t* p = take(4);
    if (p) std::memcpy(&v, p, 4);
    return p != nullptr;
  }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

bool read_whole_file(int fd, std::vector<uint8_t>& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (static_cast<uint64_t>(st.st_size) > MAX_UNDO_BYTES) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t r = ::read(fd, out.data() + done, out.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// A track as read back: its records, and the data of its sysex events in order.
struct SavedTrack {
  int track = 0;
  uint32_t num_events = 0;
  const Event* records = nullptr;
  std::vector<std::pair<const uint8_t*, uint32_t>> sysex;
};

struct Snapshot {
  TrkInfo trkinfo[NUM_TRACKS];
  uint32_t num_events[NUM_TRACKS];
  std::vector<SavedTrack> tracks;
  uint16_t conductor_count = 0;
  const uint8_t* conductor = nullptr;
};

bool parse_track(Reader& in, int t, uint32_t n, SavedTrack& out) {
  if (n == 0 || n > MAX_TRACK_RECORDS) return false;
  const uint8_t* p = in.take(size_t{n} * sizeof(Event));
  if (!p) return false;
  out.track = t;
  out.num_events = n;
  out.records = reinterpret_cast<const Event*>(p);
  if (!out.records[n - 1].is_end()) return false;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    if (!out.records[i].is_sysex()) continue;
    uint32_t length = 0;
    if (!in.take32(length)) return false;
    const uint8_t* data = in.take(length);
    if (!data) return false;
    out.sysex.emplace_back(data, length);
  }
  return true;
}

bool parse_snapshot(const std::vector<uint8_t>& bytes, Snapshot& s) {
  Reader in(bytes);
  const uint8_t* info = in.take(TRKINFO_BYTES);
  const uint8_t* pat = in.take(PATINFO_BYTES);
  if (!info || !pat) return false;
  std::memcpy(s.trkinfo, info, TRKINFO_BYTES);
  for (int t = 0; t < NUM_TRACKS; ++t) std::memcpy(&s.num_events[t], pat + 8 * t + 4, 4);
  for (int t = 0; t < NUM_TRACKS; ++t) {
    if (!s.trkinfo[t].selected) continue;
    s.tracks.emplace_back();
    if (!parse_track(in, t, s.num_events[t], s.tracks.back())) return false;
  }
  const uint8_t* count = in.take(2);
  if (!count) return false;
  std::memcpy(&s.conductor_count, count, 2);
  if (s.conductor_count == 0 || s.conductor_count > CONDUCTOR_LIMIT) return false;
  s.conductor = in.take(size_t{s.conductor_count} * sizeof(ConductorRecord));
  if (!s.conductor || !in.at_end()) return false;
  ConductorRecord last;
  std::memcpy(&last, s.conductor + (s.conductor_count - 1) * sizeof(ConductorRecord), sizeof last);
  return last.status == CONDUCTOR_END;
}

void release_track_sysex(Song& song, int t) {
  PatInfo& p = song.patinfo[t];
  for (const Event* e = p.begaddr(); !e->is_end(); ++e)
    if (e->is_sysex()) song.sysex.release(e->sysex_ref());
}

// Builds every restored array with its chains; nothing of the song changes unless all of
// them could be had.
bool build_tracks(Song& song, const Snapshot& s, std::vector<std::unique_ptr<Event[]>>& blocks) {
  for (const SavedTrack& st : s.tracks) {
    auto block = std::unique_ptr<Event[]>(new (std::nothrow) Event[st.num_events]);
    blocks.push_back(std::move(block));
    if (!blocks.back()) return false;
    std::memcpy(blocks.back().get(), st.records, size_t{st.num_events} * sizeof(Event));
    size_t k = 0;
    for (uint32_t i = 0; i + 1 < st.num_events; ++i) {
      Event& e = blocks.back()[i];
      if (!e.is_sysex()) continue;
      const auto& [data, length] = st.sysex[k++];
      const uint16_t ref = length ? song.sysex.build_from({data, length}) : 0;
      if (length && ref == 0) return false;
      e.set_sysex_ref(ref);
    }
  }
  return true;
}

void release_built(Song& song, std::vector<std::unique_ptr<Event[]>>& blocks) {
  for (auto& b : blocks) {
    if (!b) continue;
    for (Event* e = b.get(); !e->is_end(); ++e)
      if (e->is_sysex()) song.sysex.release(e->sysex_ref());
  }
}

}  // namespace

std::string temp_dir_from_environment() {
  for (const char* name : {"TMP", "TEMP"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  return ec || dir.empty() ? std::string("/tmp") : dir;
}

UndoFile::UndoFile(std::string temp_dir) {
  if (temp_dir.empty()) temp_dir = ".";
  if (temp_dir.back() != '/') temp_dir += '/';
  temp_dir_ = temp_dir;
  path_ = UndoDirectory::user_directory(temp_dir_);
}

UndoFile::~UndoFile() {
  if (written_fd_ < 0) return;
  dir_.remove_file(UNDO_FILE_NAME_Z, identity_of(written_fd_));
  ::close(written_fd_);
}

std::string UndoFile::menu_text() const {
  return "Undo " + (undo_valid_ ? undo_name_ : std::string()) + "\tAlt+Bksp";
}

int UndoFile::fail_open(Song& song, int error) {
  undo_valid_ = false;
  if (song.host) ReportFileError(*song.host, OpenFileRecord{file_error_code(error), path_});
  return 0;
}

int UndoFile::undo_snapshot(Song& song, std::string_view name, const TrackSet& also_changed) {
  std::optional<WaitCursor> wait;
  if (song.host) wait.emplace(*song.host);
  if (!dir_.ready()) {
    if (const int error = dir_.make(temp_dir_, path_)) return fail_open(song, error);
    path_ = dir_.path() + "/" + std::string(UNDO_FILE_NAME);
  }
  // The directory is the session's own: whatever holds the name is a file of ours.
  if (::unlinkat(dir_.fd(), UNDO_FILE_NAME_Z, 0) != 0 && errno != ENOENT)
    return fail_open(song, errno);
  if (written_fd_ >= 0) ::close(std::exchange(written_fd_, -1));
  const int fd = ::openat(dir_.fd(), UNDO_FILE_NAME_Z,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail_open(song, errno);
  // Held open for the session, so that no later file can come to share its identity.
  written_fd_ = ::dup(fd);
  // The file tells which tracks it holds by the selected flags of its settings records.
  auto settings = std::make_unique<std::array<TrkInfo, NUM_TRACKS>>(song.trkinfo);
  held_unselected_.reset();
  for (int t = 0; t < NUM_TRACKS; ++t) {
    if (!also_changed[t] || (*settings)[t].selected) continue;
    (*settings)[t].selected = 1;
    held_unselected_.set(t);
  }
  Writer out(fd);
  out.put(settings->data(), TRKINFO_BYTES);
  for (const PatInfo& p : song.patinfo) {
    out.put32(0);
    out.put32(p.num_events);
  }
  for (int t = 0; t < NUM_TRACKS; ++t) {
    if (!(*settings)[t].selected) continue;
    const PatInfo& p = song.patinfo[t];
    out.put(p.begaddr(), size_t{p.num_events} * sizeof(Event));
    for (const Event* e = p.begaddr(); !e->is_end(); ++e) {
      if (!e->is_sysex()) continue;
      const std::vector<uint8_t> data = song.sysex.bytes(e->sysex_ref());
      out.put32(static_cast<uint32_t>(data.size()));
      out.put(data.data(), data.size());
    }
  }
  out.put16(static_cast<uint16_t>(song.conductor_count));
  out.put(song.conductor(), size_t{song.conductor_count} * sizeof(ConductorRecord));
  const bool written = out.finish();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    undo_valid_ = false;
    return 0;
  }
  undo_valid_ = true;
  undo_name_ = std::string(name);
  return 1;
}

namespace {

// Makes the built arrays and the saved settings and conductor the song's; the tracks held
// only because the edit changed them go back to being unselected.
void install_snapshot(Song& song, const Snapshot& snapshot,
                      std::vector<std::unique_ptr<Event[]>>& blocks, const TrackSet& unselected) {
  for (size_t i = 0; i < snapshot.tracks.size(); ++i) {
    const int t = snapshot.tracks[i].track;
    release_track_sysex(song, t);
    replace_track_array(song, t, std::move(blocks[i]), snapshot.num_events[t]);
    song.trkinfo[t] = snapshot.trkinfo[t];
    if (unselected[t]) song.trkinfo[t].selected = 0;
  }
  ConductorEdit edit(song);
  std::memcpy(song.conductor(), snapshot.conductor,
              size_t{snapshot.conductor_count} * sizeof(ConductorRecord));
  song.conductor_count = snapshot.conductor_count;
}

}  // namespace

int UndoFile::undo_restore(Song& song) {
  const int remembered = single_selected_track(song);
  const int fd = dir_.ready()
                     ? ::openat(dir_.fd(), UNDO_FILE_NAME_Z, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                     : (errno = ENOENT, -1);
  if (fd < 0) {
    if (song.host) ReportFileError(*song.host, OpenFileRecord{file_error_code(errno), path_});
    return 0;
  }
  // Only the file this session wrote is read back.
  std::vector<uint8_t> bytes;
  const bool read =
      written_fd_ >= 0 && identity_of(fd) == identity_of(written_fd_) && read_whole_file(fd, bytes);
  ::close(fd);
  auto snapshot = std::make_unique<Snapshot>();
  if (!read || !parse_snapshot(bytes, *snapshot)) {
    // A damaged file can never be restored: say so once and stop offering it.
    undo_valid_ = false;
    if (song.host) ReportFileError(*song.host, OpenFileRecord{file_error_code(EINVAL), path_});
    return 0;
  }
  std::vector<std::unique_ptr<Event[]>> blocks;
  if (!build_tracks(song, *snapshot, blocks)) {
    release_built(song, blocks);
    if (song.host) ShowOutOfMemory(*song.host);
    return 0;
  }
  install_snapshot(song, *snapshot, blocks, held_unselected_);
  undo_valid_ = false;
  if (remembered >= 0) {
    song.cur_track = remembered;
    song.trkinfo[remembered].selected = 1;
  }
  mark_modified(song);
  post_notice(song.host, ViewNotice::refresh(ALL_TRACKS, true));
  return 1;
}

}  // namespace morvane::song
