// Output files that are never lost. A file is written under a temporary name
// in the directory of the file it replaces and takes that file's name only
// when every byte is written and closed; until then the old file stays as it
// was, and a failed or interrupted run leaves nothing behind.
//
// The target is the file a path names once symbolic links are followed, so a
// link keeps pointing at the new file. A target that is no regular file (a
// device such as /dev/null, a FIFO) is written into directly. A replaced file
// keeps its permissions and, where the process may set it, its owner.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The output could not be written (a full disk, a closed standard output, a
// directory that does not exist or cannot be written). The message is Polish
// and names the file.
class OutputError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The path a write to `path` reaches: symbolic links followed (a link whose
// target does not exist yet included), relative link targets taken from the
// link's directory.
std::string ResolveOutputPath(const std::string& path);

// Whether writing to `output` would replace the file `input` reads (after
// following links; a device such as /dev/null is never the same file). An
// empty `input` or "-" is standard input (`arkusz ... -o f < f`).
bool IsSameFile(const std::string& input, const std::string& output);

// Writes all of `data` to a descriptor; throws OutputError naming `what` on
// the first failure (EPIPE included, when SIGPIPE is ignored).
void WriteAll(int descriptor, std::string_view data, const std::string& what);

// A file written byte by byte: standard output for "" or "-", else a
// temporary file beside the target.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws OutputError
  ~OutputFile();                                 // without Commit: removes the temporary
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view data);  // throws OutputError
  // Closes the file and gives it the target's name; throws OutputError.
  void Commit();

 private:
  std::string path_;       // as the user gave it, for messages
  std::string target_;     // links followed
  std::string temporary_;  // empty when written directly
  int descriptor_ = -1;
  bool owned_ = false;  // the descriptor is closed here
  int slot_ = -1;       // the temporary's place in the interruption list
};

// A temporary directory beside a target, for writers that create their files
// by name (GDAL's drivers, some of which write several files). Commit moves
// every file made there into the target's directory; a file named as the
// target that is a device or FIFO is copied into it instead.
class OutputDirectory {
 public:
  explicit OutputDirectory(const std::string& path);  // throws OutputError
  ~OutputDirectory();                                 // without Commit: removes everything
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;

  // Where the writer creates the file the user asked for.
  const std::string& file() const { return file_; }
  void Commit();  // throws OutputError

 private:
  std::string path_;
  std::string target_;
  std::string directory_;
  std::string file_;
  bool committed_ = false;
  int slot_ = -1;
};

// Makes SIGINT, SIGTERM and SIGHUP remove every temporary file and directory
// of the outputs above that is not yet committed, then end the process with
// status 128 + the signal's number (130 for SIGINT, 143 for SIGTERM). For
// programs; a library that hosts its own signal handling (Python) does not
// call it.
void RemoveTemporariesOnSignals();

}  // namespace platform
