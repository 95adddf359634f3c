// The directory one session's undo file lives in: made fresh for the session inside the user's
// private directory and held open, so that every later step goes through its own handle.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::song {

// A file or directory as the system knows it, to tell that a name still holds what we made.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known() const { return inode != 0; }
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open descriptor; unknown when it cannot be had.
FileIdentity identity_of(int fd);

class UndoDirectory {
 public:
  UndoDirectory() = default;
  // Removes the directory when it is empty and its name still holds the one made.
  ~UndoDirectory();
  UndoDirectory(const UndoDirectory&) = delete;
  UndoDirectory& operator=(const UndoDirectory&) = delete;

  // The user's private directory in temp_dir (ending in '/'): "morvane-<uid>", mode 0700.
  static std::string user_directory(const std::string& temp_dir);

  // Makes the session's directory, mode 0700, with a fresh random name: inside the user's
  // private directory (made when missing), or as "morvane-<uid>-XXXXXXXX" in temp_dir when
  // that name is taken by anything but a directory of ours that nobody else may enter (that
  // thing is never used or changed). 0, or the errno of the step that failed, with where
  // naming the directory concerned.
  int make(const std::string& temp_dir, std::string& where);
  bool ready() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Removes name from the directory when it is still the file of that identity.
  void remove_file(const char* name, FileIdentity identity) const;

 private:
  int parent_fd_ = -1;
  int fd_ = -1;
  std::string name_;  // inside the parent
  std::string path_;
  FileIdentity identity_;
};

}  // namespace morvane::song
