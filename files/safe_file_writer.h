// The writer through which every save goes, so that a failed or interrupted save never
// destroys the previous file, and a save keeps what the saved file is: its owner, its mode,
// its other names (hard links), and the symbolic links that point at it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "song/host.h"

struct stat;

namespace morvane::files {

// Two ways to save, chosen by the constructor:
// - Replace: a temporary file beside the target (unique name, O_EXCL, the target's mode and
//   group), flushed to disk and renamed over the target by commit(). Used for a new file and
//   for a file of ours with one name in a folder we can write, where the rename keeps the
//   file's identity.
// - In place: for a file the rename would change (another owner, other hard links, a folder
//   we cannot write), the target itself is rewritten, with its previous content kept in a
//   backup copy (beside it, or in the temporary folder when its folder cannot be written)
//   until the write is complete; a failed write puts the previous content back.
// A symbolic link is followed to the file it names, even one that does not exist yet. A
// signal that ends the program mid-save removes the temporary file or puts the previous
// content back; a save removes the temporary files that an earlier killed save of ours left
// beside the target, and after it succeeds their backup copies. Writes are buffered; a
// failure sticks and makes commit fail.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::string target);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // False when the save could not start; error() says why and blamed() names the cause.
  bool is_open() const { return fd_ >= 0; }
  bool ok() const { return fd_ >= 0 && error_ == 0; }
  int error() const { return error_; }
  // The path a failed start names: the folder when the folder is the cause (a new file in a
  // folder that does not exist or cannot be written), else the file.
  const std::string& blamed() const { return blamed_; }

  void write(const void* data, size_t n);
  void u8(uint8_t v) { write(&v, 1); }
  void u16(uint16_t v) { write(&v, 2); }
  void u32(uint32_t v) { write(&v, 4); }
  void be16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    write(b, 2);
  }
  void be32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    write(b, 4);
  }

  // Completes the save. True when the target now holds exactly what was written; false
  // when it still holds what it held before.
  bool commit();
  // The file written: the target with its symbolic links followed.
  const std::string& target() const { return target_; }

 private:
  bool open_replacement(const struct stat* existing);
  void open_in_place(bool folder_writable);
  bool make_backup(bool folder_writable);
  bool prepare_target();
  bool flush();
  bool finish_replacement();
  bool finish_in_place();
  void discard();
  void fail(int error, const std::string& blamed);

  std::string target_;
  std::string folder_;
  std::string temp_;    // the replacement's temporary file; empty in place
  std::string backup_;  // the backup copy in place; empty otherwise
  std::string blamed_;
  int fd_ = -1;
  int backup_fd_ = -1;
  int error_ = 0;
  int watch_ = -1;
  bool in_place_ = false;
  bool truncated_ = false;  // in place: the target's previous content is gone from it
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

// True when out could not start its save; the file error naming out.blamed() has then been
// shown, and the caller only stops.
bool failed_to_open(Host& host, const SafeFileWriter& out);

}  // namespace morvane::files
