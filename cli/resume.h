// --resume FILE: a batch that was killed part way goes on where it stopped.
// FILE holds the JSON lines of earlier runs (tessaro-read --json, one object
// a line, each naming its "file" and "picture_sha256"); a picture whose path
// and digest have lines there is skipped, the others are read and their
// lines appended to FILE. A missing FILE is created (nothing skipped).
//
// What a kill can leave is mended before anything is appended: a last line
// without its newline is cut off, and so are the lines of the last picture
// in FILE (its later cards may be missing), which is read again. A picture
// replaced since (another digest) is read again; its old lines stay.
//
// FILE must be a regular file (a symlink, FIFO or device is refused); it is
// locked (flock) while the run appends, so two runs cannot interleave in it.
// Every line must be a JSON object naming its file, else nothing is written.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

namespace tessaro {

class ResumeFile {
 public:
  // Reads and mends FILE; IoError (naming FILE, saying why) when it cannot
  // be opened, locked, read or truncated, or holds a line that is not one of
  // the reader's JSON objects.
  explicit ResumeFile(const std::string& path);
  ~ResumeFile();
  ResumeFile(const ResumeFile&) = delete;
  ResumeFile& operator=(const ResumeFile&) = delete;

  // Whether FILE holds the lines of this picture (digest "" when the file
  // could not be read, as its error line has a null digest).
  bool Holds(const std::string& file, const std::string& sha256) const;

  // Appends to FILE; each flush writes what was put since. Check() after a
  // flush throws IoError when a write failed (a full disk, a size limit).
  std::ostream& Out();
  void Check() const;

  const std::string& Path() const { return path_; }

 private:
  class Buffer;
  std::string path_;
  int fd_ = -1;
  std::unordered_set<std::string> done_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> out_;
};

}  // namespace tessaro
