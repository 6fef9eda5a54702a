/*
 * Makes outputs appear whole or not at all. OutputFile follows links to the target, refuses
 * directories and unwritable files, then either writes a device or FIFO directly or creates a
 * temporary beside the target that Commit closes and renames over it; without Commit the
 * destructor unlinks it. OutputDirectory gives writers that name their own files a temporary
 * directory whose files Commit moves beside the target. Both record their temporaries in a fixed
 * static slot table, which the handler installed by RemoveTemporariesOnSignals walks without
 * locking or allocating.
 */
#include "platform/output_file.h"
#include "platform/system_error_text.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Symbolic links followed at most this many times, as the kernel does.
constexpr int kMostLinks = 40;

std::string Reason() {
  return SystemErrorText(errno);
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw OutputError("nie można zapisać pliku " + Quoted(path) + ": " + what);
}

// ------------------------------------------------------------ interruption

// The temporaries not yet committed, as plain memory that a signal handler
// may read: a handler can neither lock nor allocate.
struct Slot {
  // Set last with release ordering after path and directory are filled, so the handler, reading it
  // with acquire, sees a whole path.
  std::atomic<bool> used{false};
  bool directory = false;
  char path[PATH_MAX] = {};
};
constexpr int kSlots = 16;
Slot slots[kSlots];
std::mutex slots_mutex;

int Register(const std::string& path, bool directory) {
  if (path.size() >= PATH_MAX) return -1;
  std::lock_guard lock(slots_mutex);
  for (int k = 0; k < kSlots; ++k) {
    Slot& slot = slots[k];
    if (slot.used.load(std::memory_order_acquire)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.directory = directory;
    slot.used.store(true, std::memory_order_release);
    return k;
  }
  return -1;  // not removed on a signal, but removed as usual otherwise
}

// Resets the caller's index to -1, so Commit and the destructor may both call it and only the
// first frees the slot.
void Unregister(int& slot) {
  if (slot < 0) return;
  std::lock_guard lock(slots_mutex);
  slots[slot].used.store(false, std::memory_order_release);
  slot = -1;
}

// Removes a directory of plain files with system calls alone.
void RemoveDirectoryInHandler(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[4096];
    // Each pass rewinds and reads the listing again, since unlinking while reading may skip
    // entries; it stops after a pass removes nothing or after eight passes.
    for (int pass = 0; pass < 8; ++pass) {
      bool removed = false;
      ::lseek(fd, 0, SEEK_SET);
      for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
          // struct linux_dirent64: inode, offset, record length, type, name.
          unsigned short length = 0;
          // In linux_dirent64 the 8-byte inode and 8-byte offset come first, so the record length
          // sits at byte 16, the one-byte type at 18 and the name at 19.
          std::memcpy(&length, buffer + at + 16, sizeof length);
          const char* name = buffer + at + 19;
          if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))) {
            // A file is unlinked, an empty subdirectory removed; a subdirectory with contents
            // stays, and then so does the directory.
            removed |= ::unlinkat(fd, name, 0) == 0 || ::unlinkat(fd, name, AT_REMOVEDIR) == 0;
          }
          at += length;
        }
      }
      if (!removed) break;
    }
    ::close(fd);
  }
  ::rmdir(path);
}

extern "C" void RemoveTemporariesAndExit(int signal) {
  for (Slot& slot : slots) {
    if (!slot.used.load(std::memory_order_acquire)) continue;
    if (slot.directory) {
      RemoveDirectoryInHandler(slot.path);
    } else {
      ::unlink(slot.path);
    }
  }
  ::_exit(128 + signal);
}

// ------------------------------------------------------------ targets

struct Existing {
  bool exists = false;
  struct stat info {};
};

Existing StatOf(const std::string& path) {
  Existing existing;
  existing.exists = ::stat(path.c_str(), &existing.info) == 0;
  return existing;
}

bool IsSpecial(const Existing& existing) {
  return existing.exists && !S_ISREG(existing.info.st_mode) && !S_ISDIR(existing.info.st_mode);
}

// The existing file's permissions and owner on the file that replaces it;
// the owner only where the process may give it (root).
void KeepModeAndOwner(int fd, const Existing& existing) {
  // mkostemp creates the file with mode 0600, so a new output is given what open with mode 0666
  // would: with umask 022 that is 0644; umask has no getter, so it is set and put back.
  if (!existing.exists || !S_ISREG(existing.info.st_mode)) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return;
  }
  // chown may clear the set-user-ID and set-group-ID bits, so the mode is applied after the owner.
  if (::fchown(fd, existing.info.st_uid, existing.info.st_gid) != 0) {
    // Not permitted: the new file keeps the process's owner.
  }
  ::fchmod(fd, existing.info.st_mode & 07777);
}

void KeepModeAndOwner(const std::string& path, const Existing& existing) {
  // For a file the writer created by name; with no regular file to replace, it keeps the mode the
  // writer gave it.
  if (!existing.exists || !S_ISREG(existing.info.st_mode)) return;
  if (::chown(path.c_str(), existing.info.st_uid, existing.info.st_gid) != 0) {
    // Not permitted: the new file keeps the process's owner.
  }
  ::chmod(path.c_str(), existing.info.st_mode & 07777);
}

// Refuses a target that is a directory, and a regular file that the
// process may not write (as the shell's ">" would).
void CheckTarget(const std::string& path, const std::string& target, const Existing& existing) {
  if (!existing.exists) return;
  if (S_ISDIR(existing.info.st_mode)) Fail(path, "to jest katalog");
  if (S_ISREG(existing.info.st_mode) && ::access(target.c_str(), W_OK) != 0) {
    Fail(path, "brak prawa zapisu");
  }
}

fs::path DirectoryOf(const std::string& target) {
  const fs::path parent = fs::path(target).parent_path();
  // A bare name such as "a.shp" has an empty parent, so its temporary is made in the current
  // directory.
  return parent.empty() ? fs::path(".") : parent;
}

std::string TemporaryName(const std::string& target) {
  // "/data/a.shp" gives "/data/.a.shp.tmp-XXXXXX", whose six X's mkostemp or mkdtemp replace;
  // staying in the target's directory keeps the final rename on one filesystem.
  return (DirectoryOf(target) / ("." + fs::path(target).filename().string() + ".tmp-XXXXXX"))
      .string();
}

}  // namespace

std::string ResolveOutputPath(const std::string& path) {
  fs::path current = path;
  for (int k = 0; k < kMostLinks; ++k) {
    struct stat info {};
    // Stops at the first path that is no link or cannot be read, a missing file included, so a
    // dangling link yields the path it names; after 40 links the path reached is returned.
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::vector<char> buffer(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0) break;
    const fs::path link(std::string(buffer.data(), static_cast<std::size_t>(length)));
    // A relative target is taken from the link's directory: "out/a" pointing to "../b" gives
    // "out/../b".
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return current.string();
}

bool IsSameFile(const std::string& input, const std::string& output) {
  if (output.empty() || output == "-") return false;
  Existing in;
  if (input.empty() || input == "-") {
    in.exists = ::fstat(STDIN_FILENO, &in.info) == 0;
  } else {
    in = StatOf(input);
  }
  const Existing out = StatOf(ResolveOutputPath(output));
  // Same device and inode number mean the same file; requiring a regular output keeps devices such
  // as /dev/null from matching.
  return in.exists && out.exists && S_ISREG(out.info.st_mode) &&
         in.info.st_dev == out.info.st_dev && in.info.st_ino == out.info.st_ino;
}

void WriteAll(int descriptor, std::string_view data, const std::string& what) {
  while (!data.empty()) {
    const ssize_t put = ::write(descriptor, data.data(), data.size());
    // A write interrupted by a signal is retried; a short write advances the view and writes the
    // rest.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw OutputError("błąd zapisu " + what + ": " + Reason());
    data.remove_prefix(static_cast<std::size_t>(put));
  }
}

// ------------------------------------------------------------ OutputFile

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path.empty() || path == "-") {
    descriptor_ = STDOUT_FILENO;
    return;
  }
  target_ = ResolveOutputPath(path);
  const Existing existing = StatOf(target_);
  // Throws before anything is created, so a refused target leaves no temporary.
  CheckTarget(path, target_, existing);
  if (IsSpecial(existing)) {
    // No temporary for a device or FIFO: renaming over it would replace the node instead of
    // feeding it.
    descriptor_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) Fail(path, Reason());
    owned_ = true;
    return;
  }
  temporary_ = TemporaryName(target_);
  descriptor_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (descriptor_ < 0) Fail(path, Reason());
  owned_ = true;
  slot_ = Register(temporary_, false);
  KeepModeAndOwner(descriptor_, existing);
}

OutputFile::~OutputFile() {
  if (owned_) ::close(descriptor_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  Unregister(slot_);
}

void OutputFile::Write(std::string_view data) {
  WriteAll(descriptor_, data,
           target_.empty() ? std::string("standardowego wyjścia") : "pliku " + Quoted(path_));
}

void OutputFile::Commit() {
  if (!owned_) return;
  // Cleared before close so that a failing close is repeated neither here nor in the destructor,
  // which still unlinks the temporary.
  owned_ = false;
  if (::close(descriptor_) != 0) Fail(path_, Reason());
  if (temporary_.empty()) return;
  // rename replaces the target in one step; if it fails, temporary_ is kept and the destructor
  // removes it.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(path_, Reason());
  temporary_.clear();
  Unregister(slot_);
}

// ------------------------------------------------------------ OutputDirectory

OutputDirectory::OutputDirectory(const std::string& path) : path_(path) {
  target_ = ResolveOutputPath(path);
  CheckTarget(path, target_, StatOf(target_));
  std::error_code error;
  if (!fs::is_directory(DirectoryOf(target_), error)) Fail(path, "katalog nie istnieje");
  directory_ = TemporaryName(target_);
  if (::mkdtemp(directory_.data()) == nullptr) Fail(path, Reason());
  slot_ = Register(directory_, true);
  file_ = (fs::path(directory_) / fs::path(target_).filename()).string();
}

OutputDirectory::~OutputDirectory() {
  if (!committed_) {
    std::error_code error;
    fs::remove_all(directory_, error);
  }
  Unregister(slot_);
}

void OutputDirectory::Commit() {
  const fs::path destination = DirectoryOf(target_);
  const std::string target_name = fs::path(target_).filename().string();
  std::error_code error;
  std::vector<fs::path> made;
  // The names are gathered before any rename, since moving files out while iterating would alter
  // the listing being read.
  for (const auto& entry : fs::directory_iterator(directory_, error)) made.push_back(entry.path());
  if (error) Fail(path_, error.message());
  for (const fs::path& file : made) {
    const std::string name = file.filename().string();
    const std::string into = (destination / name).string();
    const Existing existing = StatOf(into);
    // Only the file bearing the target's name is copied into a special file; every other file is
    // renamed, replacing whatever its name held.
    if (name == target_name && IsSpecial(existing)) {
      // A device or FIFO takes the file's bytes.
      const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (in < 0) Fail(path_, Reason());
      const int out = ::open(into.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (out < 0) {
        ::close(in);
        Fail(path_, Reason());
      }
      std::vector<char> buffer(std::size_t{1} << 16);
      try {
        for (;;) {
          const ssize_t got = ::read(in, buffer.data(), buffer.size());
          if (got < 0 && errno == EINTR) continue;
          if (got < 0) Fail(path_, Reason());
          if (got == 0) break;
          WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                   "pliku " + Quoted(path_));
        }
      } catch (...) {
        ::close(in);
        ::close(out);
        throw;
      }
      ::close(in);
      if (::close(out) != 0) Fail(path_, Reason());
      continue;
    }
    KeepModeAndOwner(file.string(), existing);
    // A failure here leaves files already moved in place; the destructor removes the rest with the
    // directory.
    if (::rename(file.c_str(), into.c_str()) != 0) Fail(path_, Reason());
  }
  fs::remove_all(directory_, error);
  committed_ = true;
}

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndExit;
  sigemptyset(&action.sa_mask);
  // The three signals are blocked while the handler runs, so a second one cannot interrupt a
  // removal in progress.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform
