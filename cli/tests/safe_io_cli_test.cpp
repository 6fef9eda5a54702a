// The program's output is never lost and its input never fools it, run as a
// user runs it: a full disk (a small tmpfs), a failing standard output, a
// device node, a FIFO and a symbolic link as the target, the permissions of a
// replaced file, the input file named as the output, interrupting signals at
// a fixed point of a run, long and CR-only lines, ambiguous angles and control
// characters in the input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/tests/run_program.h"

namespace {

namespace fs = std::filesystem;
using cli_test::ReadFile;
using cli_test::RunProgram;
using cli_test::TempDir;
using cli_test::WriteFile;

constexpr int kWriteFailure = 3;

// The names in a directory.
std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The program started with standard input from a pipe the test writes, and
// standard output and error to files (or standard output to `out_fd`).
class Process {
 public:
  explicit Process(const std::vector<std::string>& args, const fs::path& scratch, int out_fd = -1,
                   bool ignore_sigpipe = false)
      : out_path_(scratch / "stdout"), err_path_(scratch / "stderr") {
    int in[2];
    EXPECT_EQ(::pipe(in), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::close(in[0]);
      ::close(in[1]);
      const int out =
          out_fd >= 0 ? out_fd : ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (ignore_sigpipe) ::signal(SIGPIPE, SIG_IGN);
      std::vector<char*> argv;
      std::string program = ARKUSZ_CLI;
      argv.push_back(program.data());
      std::vector<std::string> copies = args;
      for (std::string& arg : copies) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    input_ = in[1];
  }
  ~Process() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void Send(const std::string& text) {
    ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseInput() {
    ::close(input_);
    input_ = -1;
  }
  void Signal(int signal) { ::kill(pid_, signal); }
  // The exit status, 128 + the signal for a process killed by one.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Out() const { return ReadFile(out_path_); }
  std::string Err() const { return ReadFile(err_path_); }

  // The system call the process's main thread waits in, from /proc (Linux
  // x86-64 numbers); -1 while it runs.
  long WaitingIn() const {
    const std::string text = ReadFile("/proc/" + std::to_string(pid_) + "/syscall");
    if (text.empty() || text.rfind("running", 0) == 0) return -1;
    return std::stol(text);
  }

 private:
  fs::path out_path_;
  fs::path err_path_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool waited_ = false;
};

// Waits, with a generous bound, until `ready` holds.
template <class Ready>
bool WaitFor(Ready ready) {
  for (int k = 0; k < 3000; ++k) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Points of WGS84 as lines, `count` of them.
std::string Points(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    text += std::to_string(50 + k % 400 * 0.01) + " " + std::to_string(19 + k % 300 * 0.01) + "\n";
  }
  return text;
}

// A small tmpfs, mounted while the test runs (root only).
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : path_(where) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=2m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

// ---------------------------------------------------------------- full disk

TEST(OutputNeverLost, FullDiskKeepsTheOldFileAndSaysSo) {
  TempDir dir;
  SmallDisk disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
  const fs::path disk_dir = dir / "disk";
  // More sheets than 2 MB holds in any format.
  const std::vector<std::string> big = {"grid",  "--scheme", "2000",          "--scale",
                                        "500",   "--bbox",   "52,20,52.3,21", "--bbox-system",
                                        "wgs84", "-o"};
  for (const char* extension : {".geojson", ".kml", ".gpkg", ".shp", ".fgb", ".csv", ".dxf"}) {
    SCOPED_TRACE(extension);
    const std::string target = (disk_dir / (std::string("k") + extension)).string();
    auto run = RunProgram({"outline", "343.441", "--to", "wgs84", "-o", target});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::set<std::string> before = Names(disk_dir);
    const std::string old = ReadFile(target);

    std::vector<std::string> args = big;
    args.push_back(target);
    run = RunProgram(args);
    EXPECT_EQ(run.status, kWriteFailure) << run.err;
    EXPECT_NE(run.err.find("nie można zapisać pliku"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(Names(disk_dir), before);  // the temporaries are gone
    for (const std::string& name : before) fs::remove(disk_dir / name);
  }

  // Lines of text: the same.
  const fs::path input = dir / "points.txt";
  WriteFile(input, Points(100000));
  const std::string target = (disk_dir / "out.txt").string();
  WriteFile(target, "stary wynik\n");
  const auto run = RunProgram(
      {"transform", "--from", "wgs84", "--to", "1992", "-i", input.string(), "-o", target});
  EXPECT_EQ(run.status, kWriteFailure) << run.err;
  EXPECT_NE(run.err.find("brak miejsca na urządzeniu"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(target), "stary wynik\n");
  EXPECT_EQ(Names(disk_dir), std::set<std::string>{"out.txt"});
}

// ---------------------------------------------------------------- standard output

TEST(OutputNeverLost, FailingStandardOutputStopsEveryCommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"grid", "--scheme", "2000", "--scale", "500", "--bbox", "52,20,52.3,21", "--bbox-system",
       "wgs84"},
      {"outline", "343.441"},
      {"family", "343.441"},
      {"overlap", "--to-scheme", "2000", "--to-scale", "1000", "343.441.254"},
      {"transform", "--from", "wgs84", "--to", "1992", "52 21"},
      {"bounds", "343.441"},
  };
  for (const bool closed_pipe : {false, true}) {
    for (const auto& args : commands) {
      SCOPED_TRACE(args[0] + (closed_pipe ? " into a closed pipe" : " into /dev/full"));
      TempDir dir;
      int out = -1;
      int pipe_ends[2] = {-1, -1};
      if (closed_pipe) {
        ASSERT_EQ(::pipe(pipe_ends), 0);
        ::close(pipe_ends[0]);
        out = pipe_ends[1];
      } else {
        out = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(out, 0);
      }
      Process process(args, dir.path(), out, /*ignore_sigpipe=*/true);
      ::close(out);
      process.CloseInput();
      EXPECT_EQ(process.Wait(), kWriteFailure) << process.Err();
      EXPECT_NE(process.Err().find("błąd zapisu standardowego wyjścia"), std::string::npos)
          << process.Err();
    }
  }
}

// ---------------------------------------------------------------- special targets

TEST(OutputNeverLost, DevicesFifosAndLinksAreWrittenThroughNotReplaced) {
  const std::vector<std::vector<std::string>> commands = {
      {"transform", "--from", "wgs84", "--to", "1992", "52 21", "-o"},
      {"outline", "343.441", "--to", "wgs84", "--format", "GeoJSON", "-o"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    TempDir dir;
    // A device: a copy of /dev/null.
    const fs::path device = dir / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
      auto args = command;
      args.push_back(device.string());
      const auto run = RunProgram(args);
      EXPECT_EQ(run.status, 0) << run.err;
      struct stat info {};
      ASSERT_EQ(::stat(device.c_str(), &info), 0);
      EXPECT_TRUE(S_ISCHR(info.st_mode));
      fs::remove(device);
    }

    // A FIFO, read while the program writes.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFile(fifo); });
    auto args = command;
    args.push_back(fifo.string());
    auto run = RunProgram(args);
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(received.empty());
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    fs::remove(fifo);

    // A link into another directory: the link stays, its target is replaced
    // there, and nothing is left beside the link.
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "wynik";
    WriteFile(real, "stary\n");
    fs::create_symlink("real/wynik", dir / "link");
    args = command;
    args.push_back((dir / "link").string());
    run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link")));
    EXPECT_NE(ReadFile(real), "stary\n");
    EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"wynik"});
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"link", "real"}));

    // A link to a file not yet made makes that file.
    fs::remove(real);
    run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link")));
    EXPECT_TRUE(fs::is_regular_file(real));
  }
}

TEST(OutputNeverLost, ReplacedFileKeepsItsModeAndOwner) {
  const std::vector<std::vector<std::string>> commands = {
      {"transform", "--from", "wgs84", "--to", "1992", "52 21", "-o"},
      {"outline", "343.441", "-o"},
  };
  const std::vector<std::string> names = {"wynik.txt", "wynik.gpkg"};
  for (std::size_t k = 0; k < commands.size(); ++k) {
    SCOPED_TRACE(commands[k][0]);
    TempDir dir;
    const fs::path target = dir / names[k];
    WriteFile(target, "stary\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    auto args = commands[k];
    args.push_back(target.string());
    const auto run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (root) {
      EXPECT_EQ(info.st_uid, 65534u);
    }
    EXPECT_NE(ReadFile(target), "stary\n");
  }
}

// ---------------------------------------------------------------- the input as output

TEST(OutputNeverLost, OutputNamingTheInputIsAUsageError) {
  TempDir dir;
  const fs::path points = dir / "punkty.csv";
  const std::string text = "52 21\nzły wiersz\n";
  WriteFile(points, text);
  fs::create_symlink("punkty.csv", dir / "dowiazanie.csv");
  const fs::path sheets = dir / "godla.csv";
  WriteFile(sheets, "343.441\n");
  const std::vector<std::vector<std::string>> commands = {
      {"transform", "--from", "wgs84", "--to", "1992", "-i", points.string(), "-o",
       points.string()},
      {"transform", "--from", "wgs84", "--to", "1992", "-i", points.string(), "-o",
       (dir / "dowiazanie.csv").string()},
      {"transform", "--from", "wgs84", "--to", "1992", "-i", (dir / "dowiazanie.csv").string(),
       "-o", (dir / "." / "punkty.csv").string()},
      {"outline", "-i", sheets.string(), "-o", sheets.string()},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(testing::PrintToString(args));
    const auto run = RunProgram(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("to plik wejściowy"), std::string::npos) << run.err;
  }
  // Standard input redirected from the file named by -o.
  for (const std::string command : {"transform --from wgs84 --to 1992", "outline"}) {
    SCOPED_TRACE(command);
    const fs::path input = command == "outline" ? sheets : points;
    const std::string line = std::string(ARKUSZ_CLI) + " " + command + " -o '" + input.string() +
                             "' < '" + input.string() + "' 2>/dev/null";
    const int status = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
  EXPECT_EQ(ReadFile(points), text);
  EXPECT_EQ(ReadFile(sheets), "343.441\n");
  EXPECT_EQ(Names(dir.path()),
            (std::set<std::string>{"punkty.csv", "dowiazanie.csv", "godla.csv"}));
}

// ---------------------------------------------------------------- interruption

TEST(OutputNeverLost, InterruptedRunRemovesWhatItWrote) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // Lines of text: the run stops while it waits for more input, its first
    // lines already in the temporary file.
    TempDir dir;
    fs::create_directory(dir / "out");
    Process text({"transform", "--from", "wgs84", "--to", "1992", "--block-bytes", "64", "-o",
                  (dir / "out" / "wynik.csv").string()},
                 dir.path());
    text.Send(Points(20));
    EXPECT_TRUE(WaitFor([&] {
      for (const auto& entry : fs::directory_iterator(dir / "out")) {
        if (fs::file_size(entry.path()) > 0) return true;
      }
      return false;
    }));
    text.Signal(signal);
    EXPECT_EQ(text.Wait(), 128 + signal);
    EXPECT_TRUE(fs::is_empty(dir / "out"));

    // A GIS layer: the run stops with the finished layer waiting to be handed
    // to a FIFO that nobody reads yet.
    const fs::path fifo = dir / "out" / "warstwa.geojson";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Process layer({"outline", "343.441", "--to", "wgs84", "-o", fifo.string()}, dir.path());
    constexpr long kOpenAt = 257;
    EXPECT_TRUE(WaitFor([&] { return layer.WaitingIn() == kOpenAt; })) << layer.Err();
    EXPECT_EQ(Names(dir / "out").size(), 2u);  // the FIFO and the temporary directory
    layer.Signal(signal);
    EXPECT_EQ(layer.Wait(), 128 + signal);
    EXPECT_EQ(Names(dir / "out"), std::set<std::string>{"warstwa.geojson"});
  }
}

// ---------------------------------------------------------------- lines

TEST(InputNeverFools, CarriageReturnLineEndsAreLineEnds) {
  const std::string unix_text = "# punkty\n52 21\n53 22\n";
  const auto expected = RunProgram({"transform", "--from", "wgs84", "--to", "1992"}, unix_text);
  ASSERT_EQ(expected.status, 0) << expected.err;
  std::string mac = expected.out;
  for (char& c : mac) c = c == '\n' ? '\r' : c;
  std::string dos;
  for (const char c : expected.out) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Row {
    std::string input;
    std::string output;
  };
  const Row rows[] = {
      {"# punkty\r52 21\r53 22\r", mac},
      {"# punkty\r\n52 21\r\n53 22\r\n", dos},
  };
  for (const Row& row : rows) {
    // Whole, and cut into blocks at every size (a CR LF may fall across two).
    for (const char* block : {"1048576", "1", "2", "3", "5", "7", "11"}) {
      SCOPED_TRACE(testing::PrintToString(row.input) + " blocks of " + block);
      const auto run = RunProgram(
          {"transform", "--from", "wgs84", "--to", "1992", "--block-bytes", block}, row.input);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, row.output);
    }
  }
  // A bad line among CR-only ends is named by its own number.
  const auto run = RunProgram({"transform", "--from", "wgs84", "--to", "1992"}, "52 21\rx y\r");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("wiersz 2:"), std::string::npos) << run.err;
  // The sheet subcommands read their lists the same way.
  const auto sheets = RunProgram({"outline"}, "343.441\r343.442\r");
  EXPECT_EQ(sheets.status, 0) << sheets.err;
  EXPECT_EQ(std::count(sheets.out.begin(), sheets.out.end(), '\n'), 2);
}

TEST(InputNeverFools, LongLineIsOneLineErrorWithAShortMessage) {
  // 16 MB without a line end, through a pipe: read in time linear in its
  // length (the reader looks at each byte once), shown shortened.
  const std::string line(16u << 20, '7');
  for (const std::string& input : {line, "52 21\n" + line + "\n52 21\n"}) {
    const auto run = RunProgram({"transform", "--from", "wgs84", "--to", "1992"}, input);
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.err.size(), 400u);
    EXPECT_NE(run.err.find("…"), std::string::npos) << run.err;
  }
}

// ---------------------------------------------------------------- angles and messages

TEST(InputNeverFools, AmbiguousAndImpossibleAnglesAreRefused) {
  struct Row {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string message;  // in the error, when refused
  };
  const std::vector<std::string> deg = {"transform", "--from", "wgs84", "--to", "1992"};
  std::vector<std::string> packed = deg;
  packed.insert(packed.end(), {"--angles", "dms-packed"});
  const Row rows[] = {
      {deg, "52D13M45S 21D", 1, "niejednoznaczny kąt"},
      {deg, "52D13M45SN 21E", 0, ""},
      {deg, "52°13'45\" 21", 0, ""},
      {packed, "52.7530 21", 1, "mniejsze od 60"},
      {packed, "52.6000 21", 1, "mniejsze od 60"},
      {packed, "52.1345 21.0060", 1, "mniejsze od 60"},
      {packed, "52.5959 21.3000", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const auto run = RunProgram(row.args, row.input + "\n");
    EXPECT_EQ(run.status, row.status) << run.err;
    if (!row.message.empty()) {
      EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    }
  }
  // The seconds read as the marks say agree with the same angle in symbols.
  const auto letters = RunProgram(deg, "52D13M45SN 21D\n");
  const auto symbols = RunProgram(deg, "52°13'45\" 21°\n");
  EXPECT_EQ(letters.out, symbols.out);
}

TEST(InputNeverFools, ControlCharactersAreShownEscaped) {
  const std::string escape = "\x1b[2J\x1b]0;tytul\x07";
  const std::vector<std::vector<std::string>> commands = {
      {"transform", "--from", "wgs84", "--to", "1992"},
      {"outline"},
      {"bounds"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const auto run = RunProgram(args, escape + " 21\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\\x1B[2J"), std::string::npos) << run.err;
  }
}

}  // namespace
