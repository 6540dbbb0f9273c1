// The scripts' command line run as a script runs it: standard input,
// output and error where the test wants them, a wrapper or a preload, a
// file-size limit; the exit status, what went out and what was said.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdio>
#include <optional>
#include <string_view>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

// A run of the program with its standard output where the test wants it.
struct Batch {
  explicit Batch(std::vector<std::string> args = {}) : arguments(std::move(args)) {}
  Batch& under(std::vector<std::string> command) {
    wrapper = std::move(command);
    return *this;
  }
  Batch& to(int fd) {
    outputFd = fd;
    return *this;
  }
  Batch& files(const std::vector<std::string>& names) {
    arguments.insert(arguments.end(), names.begin(), names.end());
    return *this;
  }
  // Every pwrite of the program through failing_writes.c, which acts as fault says.
  Batch& failingWrites(const char* fault) {
    environment.insert(environment.end(), {{"KROMATIK_TEST_PWRITE", fault},
                                           {"LD_PRELOAD", KROMATIK_FAILING_WRITES},
                                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}});  // the sanitizer build's runtime then comes second
    return *this;
  }
  // Each write to standard output, each sync of it and each pwrite, in
  // order, into the file record (see call_record.c).
  Batch& recordingCalls(const std::string& record) {
    environment.insert(environment.end(), {{"KROMATIK_TEST_RECORD", record},
                                           {"LD_PRELOAD", KROMATIK_CALL_RECORD},
                                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    return *this;
  }
  // Run with only the standard streams open and a limit of handles in
  // all (the loader takes one for a moment). Not in a sanitizer build (see
  // kNoHandlesToSpare).
  Batch& withHandles(int limit) {
    wrapper = {"bash", "-c",
               "for fd in $(ls /proc/$$/fd); do [ \"$fd\" -gt 2 ] && eval \"exec $fd>&-\" 2>/dev/null; done; ulimit -n " +
                   std::to_string(limit) + " && exec \"$0\" \"$@\""};
    return *this;
  }
  // A fault of failing_writes.c that is set by its own variable (see there).
  Batch& fault(const char* variable, const char* value = "1") {
    environment.insert(environment.end(), {{variable, value},
                                           {"LD_PRELOAD", KROMATIK_FAILING_WRITES},
                                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    return *this;
  }
  // What the harness runs: the program, or the wrapper with the program and
  // its arguments after it.
  Launch launchIn(const TempDirectory& dir) const {
    Launch launch(arguments, dir.path());
    launch.environment = environment;
    if (!wrapper.empty()) {
      launch.program = wrapper.front();
      launch.arguments.insert(launch.arguments.begin(), programPath());
      launch.arguments.insert(launch.arguments.begin(), wrapper.begin() + 1, wrapper.end());
    }
    return launch;
  }

  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> wrapper;
  Batch& from(int fd) {
    inputFd = fd;
    return *this;
  }
  Batch& with(const char* name, const char* value) {
    environment.emplace_back(name, value);
    return *this;
  }
  static constexpr int kClosed = -2;
  int outputFd = -1;  // standard output; -1 for a file the transcript reads, kClosed for none
  int inputFd = -1;   // standard input; -1 for /dev/null
  long fileSizeLimit = -1;  // bytes
};

// Why a test that leaves the program no file handle to spare is skipped
// in a sanitizer build, or nothing: the sanitizers' runtime opens files of
// its own to check a type, and reports a failure where it cannot.
#ifdef KROMATIK_SANITIZED
constexpr const char* kNoHandlesToSpare = "the sanitizers' runtime needs file handles of its own to run its checks";
#else
constexpr const char* kNoHandlesToSpare = nullptr;
#endif

inline long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline void sleepMs(int ms) {
  timespec pause{0, ms * 1'000'000L};
  nanosleep(&pause, nullptr);
}

class BatchRun {
 public:
  BatchRun(const TempDirectory& dir, const Batch& batch) {
    const std::string outputPath = scratch_.path() + "/output", errorPath = scratch_.path() + "/errors";
    pid_ = fork();
    if (pid_ != 0) return;
    setsid();
    const int in = batch.inputFd >= 0 ? batch.inputFd : open("/dev/null", O_RDONLY);
    const int out = batch.outputFd >= 0 ? batch.outputFd : open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (batch.outputFd == Batch::kClosed) close(1);
    if (batch.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(batch.fileSizeLimit), static_cast<rlim_t>(batch.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execLaunch(batch.launchIn(dir));
  }
  ~BatchRun() {
    if (!status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The exit status, 128 plus the signal for one that ended it.
  int finish() {
    const long long deadline = nowMs() + 20000;
    while (!status_) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      } else if (nowMs() > deadline) {
        kill(pid_, SIGKILL);
      } else {
        sleepMs(2);
      }
    }
    return *status_;
  }
  Transcript transcript() {
    Transcript t;
    t.status = finish();
    t.output = scratch_.read("output");
    t.errors = scratch_.read("errors");
    return t;
  }

 private:
  TempDirectory scratch_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

inline Transcript run(const TempDirectory& dir, const Batch& batch) { return BatchRun(dir, batch).transcript(); }

// The output with each line's file identity taken out (text's "  (file
// D:I)", TSV's last field, JSON's "device" and "inode"), for tests that
// compare the rest exactly.
inline std::string withoutIdentities(const std::string& output) {
  // Whether text[at...] is DIGITS:DIGITS up to end.
  const auto identityAt = [](std::string_view text) {
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && colon > 0 && colon + 1 < text.size() &&
           text.find_first_not_of("0123456789:") == std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos;
  };
  std::string out;
  std::size_t from = 0;
  while (from < output.size()) {
    std::size_t end = output.find('\n', from);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(from, end - from);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    const std::size_t text = line.rfind("  (file ");
    if (text != std::string::npos && line.back() == ')' && identityAt(std::string_view(line).substr(text + 8, line.size() - text - 9)))
      line.erase(text);
    const std::size_t tab = line.rfind('\t');
    if (tab != std::string::npos && identityAt(std::string_view(line).substr(tab + 1))) line.erase(tab);
    for (std::size_t json; (json = line.find(", \"device\": ")) != std::string::npos;) {
      const std::size_t inode = line.find(", \"inode\": ", json);
      const std::size_t stop = inode == std::string::npos ? inode : line.find_first_not_of("0123456789", inode + 11);
      if (stop == std::string::npos) break;
      line.erase(json, stop - json);
    }
    out += line + (cr ? "\r" : "") + (end < output.size() ? "\n" : "");
    from = end + 1;
  }
  return out;
}

// The identity the logs write for a file, as its stat says.
inline std::string identityOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Files named f00.drv, f01.drv ... (with that many digits), each holding
// bytes; their names.
inline std::vector<std::string> makeFiles(const TempDirectory& dir, int count, const std::string& bytes, int digits = 2) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%0*d.drv", digits, i);
    dir.write(name, bytes);
    names.push_back(name);
  }
  return names;
}

// Waits until the program runs and sleeps: held in a wait for input or
// output that only the test can end.
inline void waitUntilHeld(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  for (const long long deadline = nowMs() + 10000; nowMs() < deadline; sleepMs(5)) {
    char exe[4096] = "";
    const ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
    std::ifstream stat(proc + "/stat");
    std::string pidField, command, state;
    stat >> pidField >> command >> state;
    if (n > 0 && std::string(exe, static_cast<std::size_t>(n)) == programPath() && state == "S") return;
  }
  ADD_FAILURE() << "the program never waited";
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kromatik::e2e
