// What each screen and key costs the terminal and the machine, beside a
// trivial static program (the floor) and dialog --menu (the peer users
// would otherwise reach for). Prints one table; asserts nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/terminal_session.h"

using namespace kromatik::e2e;

namespace {

constexpr int kRuns = 100;
constexpr int kQuietMs = 60;
// No figure rests on fewer rounds than this.
constexpr int kRounds = 30;

long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string procField(pid_t pid, const std::string& file, const std::string& key = "") {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (key.empty() || line.rfind(key, 0) == 0) return line;
  return "";
}

long long cpuNs(pid_t pid) {
  std::istringstream fields(procField(pid, "schedstat"));
  long long ns = 0;
  fields >> ns;
  return ns;
}

long peakKb(pid_t pid) {
  const std::string line = procField(pid, "status", "VmHWM:");
  if (line.size() < 6) return 0;
  std::istringstream fields(line.substr(6));
  long kb = 0;
  fields >> kb;
  return kb;
}

char processState(pid_t pid) {
  const std::string stat = procField(pid, "stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos ? 'X' : stat[close + 2];
}

// Waits until the program is blocked and has been quiet for a while.
void quiet(TerminalSession& s, int quietMs = kQuietMs) {
  for (int turn = 0; turn < 100; ++turn) {
    s.settle(quietMs, 5000);
    const char state = processState(s.pid());
    if (state != 'R') return;
  }
}

std::size_t visibleCharacters(const TerminalSession& s, int rows = 25) {
  std::size_t count = 0;
  for (int r = 1; r <= rows; ++r)
    for (unsigned char c : s.row(r)) count += (c & 0xC0) != 0x80;  // code points
  return count;
}

// The bytes that keys bring: the first of them waited for (a peer may
// answer a key later than a quiet spell), then all until quiet.
constexpr int kAnswerWaitMs = 2000;
std::size_t bytesFor(TerminalSession& s, const std::string& keys) {
  const std::size_t before = s.output().size();
  s.send(keys);
  s.waitUntil([&] { return s.output().size() > before; }, kAnswerWaitMs);
  quiet(s);
  return s.output().size() - before;
}

// Keys that lead to a figure, not measured: nothing waited for but quiet.
void press(TerminalSession& s, const std::string& keys) {
  s.send(keys);
  quiet(s);
}

// A count of bytes as a figure; none at all means nothing came to measure.
std::string bytesText(std::size_t bytes) {
  return bytes == 0 ? "no output in 2 s" : std::to_string(bytes) + " bytes";
}

struct Spread {
  double median, low, high;
};

Spread spread(std::vector<double> v) {
  if (v.empty()) return {0, 0, 0};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

// Two sides measured in kRounds interleaved rounds, each going first every
// other round (a run is quicker right after one that did the same work):
// each side's median, and the median of the rounds' ratios.
struct Paired {
  Spread own, floor;
  double ratio;
};

Paired paired(const std::function<double()>& own, const std::function<double()>& floor) {
  std::vector<double> o, f, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double a, b;
    if (round % 2 == 0) {
      a = own();
      b = floor();
    } else {
      b = floor();
      a = own();
    }
    o.push_back(a);
    f.push_back(b);
    ratios.push_back(a / b);
  }
  return {spread(o), spread(f), spread(ratios).median};
}

std::string rounds() { return "median of " + std::to_string(kRounds) + " rounds"; }

bool installed(const char* program) {
  return system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

Launch dialogMenu() {
  Launch launch;
  launch.program = "dialog";
  launch.arguments = {"--menu", "Choose driver color scheme", "22", "60", "12"};
  for (const char* item : {"3", "350Z (Red)", "C", "Celica (Orange Gold)", "E", "Eclipse (Purple)", "J",
                           "Jeep (Shale Green)", "L", "Lancer (Lime Gold)", "V", "Levin (White)", "M", "Mustang (Red)",
                           "P", "PT Cruiser (Steel Blue)", "S", "Savanna (White)", "O", "Sloan Jeep (Olive Drab)", "T",
                           "Trueno (White)", "X", "X2 RX-8 (Chrome)"})
    launch.arguments.push_back(item);
  return launch;
}

// Rows of a part run in rounds, kept until the rounds are over.
struct Collected {
  std::string what, note;
  std::vector<std::string> values;
};
std::vector<Collected>* collecting = nullptr;

void row(const char* what, const std::string& value, const std::string& note = "") {
  if (collecting) {
    auto found = std::find_if(collecting->begin(), collecting->end(), [&](const Collected& c) { return c.what == what; });
    if (found == collecting->end()) found = collecting->insert(collecting->end(), {what, note, {}});
    found->values.push_back(value);
    return;
  }
  std::printf("| %-46s | %22s | %-28s |\n", what, value.c_str(), note.c_str());
}

// Runs a part whose figures are counts kRounds times, and gives each row
// the figure most rounds saw, saying in how many.
void inRounds(const std::function<void()>& part) {
  std::vector<Collected> rows;
  collecting = &rows;
  for (int round = 0; round < kRounds; ++round) part();
  collecting = nullptr;
  for (const Collected& r : rows) {
    std::string common;
    long most = 0;
    for (const std::string& v : r.values)
      if (const long n = std::count(r.values.begin(), r.values.end(), v); n > most) {
        most = n;
        common = v;
      }
    const std::string seen = most == static_cast<long>(r.values.size())
                                 ? "all " + std::to_string(most) + " rounds"
                                 : "in " + std::to_string(most) + " of " + std::to_string(r.values.size()) + " rounds";
    row(r.what.c_str(), common, r.note.empty() ? seen : r.note + "; " + seen);
  }
}

std::string num(double v, int digits = 0) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

std::string ratio(std::size_t bytes, std::size_t visible) {
  return std::to_string(bytes) + " / " + std::to_string(visible) + " = " +
         num(static_cast<double>(bytes) / static_cast<double>(visible), 2);
}

struct RunCost {
  double ms;
  long peakKb;
};

// bench_peak_memory: see there why a peak is measured through it.
std::string peakMemoryTool;

// Runs a command to its end with standard input from a file and output to
// /dev/null (or a file, made afresh), in a directory: its wall time and
// peak memory.
RunCost timedRun(const std::vector<std::string>& given, const std::string& directory, const std::string& input,
                 const std::string& output = "/dev/null") {
  // The peak through the small program where there is one; the time is of
  // the whole, as alike for both sides of a ratio.
  char figure[] = "/tmp/kromatik-peak-XXXXXX";
  const int figureFd = peakMemoryTool.empty() ? -1 : mkstemp(figure);
  std::vector<std::string> argv = given;
  if (figureFd >= 0) argv.insert(argv.begin(), {peakMemoryTool, figure});
  const long long start = nowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    setsid();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  RunCost cost{static_cast<double>(nowNs() - start) / 1e6, usage.ru_maxrss};
  if (figureFd >= 0) {
    char text[32] = {};
    if (read(figureFd, text, sizeof text - 1) > 0) cost.peakKb = std::atol(text);
    close(figureFd);
    unlink(figure);
  }
  return cost;
}

// A folder of that many entries, half of them long names, and CAR.DRV.
void fillBigFolder(const std::string& path, int entries) {
  for (int i = 0; i < entries / 2; ++i) {
    char shortName[16], longName[48];
    std::snprintf(shortName, sizeof shortName, "F%07d.DAT", i);
    std::snprintf(longName, sizeof longName, "Long driver name %06d.drv", i);
    for (const char* name : {shortName, longName}) close(open((path + "/" + name).c_str(), O_CREAT | O_WRONLY, 0666));
  }
  std::ofstream(path + "/CAR.DRV", std::ios::binary) << std::string(96, 'c');
}

// The *.* listing of a folder of 1,000,000 entries, half of them long
// names (each needs an alias worked out over the folder), redirected,
// against ls sorting the same folder and ls -f: time and peak memory.
void listingFigures() {
  TempDirectory huge;
  fillBigFolder(huge.path(), 1000000);
  TempDirectory scratch;
  const std::string input = scratch.write("input", "*.*\r QUIT\r");
  long ownKb = 0, lsKb = 0, unsortedKb = 0;
  const auto measured = [&](const std::vector<std::string>& argv, long& peakKb) {
    const RunCost run = timedRun(argv, huge.path(), input);
    peakKb = std::max(peakKb, run.peakKb);
    return run.ms;
  };
  const Paired p = paired([&] { return measured({programPath()}, ownKb); }, [&] { return measured({"ls"}, lsKb); });
  const Paired f = paired([&] { return measured({programPath()}, ownKb); }, [&] { return measured({"ls", "-f"}, unsortedKb); });
  const auto mb = [](long kb) { return std::to_string(kb / 1024) + " MB"; };
  row("1,000,000 entries: the *.* listing, redirected", num(p.own.median, 0) + " ms, " + mb(ownKb), rounds());
  row("  ls sorting the same folder", num(p.floor.median, 0) + " ms, " + mb(lsKb), "");
  row("  ls -f", num(f.floor.median, 0) + " ms, " + mb(unsortedKb), "");
  row("  the listing against ls: time", num(p.ratio, 2), "target <= 2, the rounds' ratios");
  row("  the listing against ls: memory", num(static_cast<double>(ownKb) / static_cast<double>(lsKb), 2),
      "target <= 1, the most of the rounds");
  row("  the listing against ls -f: time", num(f.ratio, 2), "");
}

void bigFolderFigures() {
  TempDirectory big;
  fillBigFolder(big.path(), 100000);
  TempDirectory scratch, small;
  const std::string input = scratch.write("input", "3\r ");
  small.write("CAR.DRV", std::string(96, 'c'));
  const long smallPeak = timedRun({programPath(), "car.drv"}, small.path(), input).peakKb;
  long peak = 0;
  const Paired p = paired(
      [&] {
        const RunCost run = timedRun({programPath(), "car.drv"}, big.path(), input);
        peak = std::max(peak, run.peakKb);
        return run.ms;
      },
      [&] { return timedRun({"ls", "-f", big.path()}, big.path(), input).ms; });
  row("100,000 entries: open CAR.DRV, whole direct run", num(p.own.median, 1) + " ms", rounds());
  row("100,000 entries: ls -f of the same folder", num(p.floor.median, 1) + " ms", rounds());
  row("100,000 entries: kromatik against ls -f", num(p.ratio, 2), "target <= 2, the rounds' ratios");
  row("100,000 entries: peak resident memory", std::to_string(peak) + " kB", "the most of the rounds");
  row("the same run in a folder of one file", std::to_string(smallPeak) + " kB", "what the folder adds is the difference");

  // The direct run in a folder of one file, under the folder of 100,000
  // entries and under a folder of two: the program names its working
  // directory, and a folder whose name is its own short name needs no
  // alias worked out over its parent's entries. In capitals, none needs a
  // look at them; in small letters a case twin might come before it: with
  // few letters each spelling is asked for, with more the parent is read.
  TempDirectory smallParent;
  for (const char* folder : {"GAME", "work", "workshop"}) {
    for (const std::string& parent : {big.path(), smallParent.path()}) {
      mkdir((parent + "/" + folder).c_str(), 0777);
      std::ofstream(parent + "/" + folder + "/CAR.DRV", std::ios::binary) << std::string(96, 'c');
    }
    const std::string under = std::string("/") + folder;
    const Paired q = paired([&] { return timedRun({programPath(), "car.drv"}, big.path() + under, input).ms; },
                            [&] { return timedRun({programPath(), "car.drv"}, smallParent.path() + under, input).ms; });
    const std::string what = std::string("direct run in ") + folder + "/, its parent of 100,000 entries";
    row(what.c_str(), num(q.own.median, 2) + " ms", rounds());
    row("  the same under a parent of two", num(q.floor.median, 2) + " ms", "");
    row("  the large parent against the small", num(q.ratio, 2), "target <= 1.10, the rounds' ratios");
  }
}

// CPU to take in 1 MB pasted at the file prompt, beside cat taking the same
// bytes in raw mode: plain text, and text that edits itself (abcd and four
// Backspaces, over and over). Both are fed alike, as a terminal pastes:
// writes of up to 64 KiB to the pseudo-terminal, each as soon as it takes
// more, the output drained as it comes.
void pasteFigures(const std::string& paste, const std::string& what) {
  const auto cpuFor = [&](const Launch& launch, bool prompt) {
    TerminalSession s(launch);
    if (prompt) s.waitForRow(6, "?");
    quiet(s);
    const long long before = cpuNs(s.pid());
    for (std::size_t at = 0; at < paste.size(); at += 65536) s.send(std::string_view(paste).substr(at, 65536));
    s.settle(200);
    return static_cast<double>(cpuNs(s.pid()) - before) / 1e6;
  };
  TempDirectory dir;
  Launch cat({"-c", "stty raw -echo; exec cat >/dev/null"});
  cat.program = "/bin/sh";
  const Paired p = paired([&] { return cpuFor(Launch({}, dir.path()), true); }, [&] { return cpuFor(cat, false); });
  row(("1 MB pasted at the prompt, " + what + ": CPU").c_str(), num(p.own.median, 1) + " ms", rounds());
  row("  cat taking the same in raw mode", num(p.floor.median, 1) + " ms", "");
  row("  the paste against cat", num(p.ratio, 1), "target <= 2, the rounds' ratios");
}

void pasteFigures() {
  std::string text, edits;
  for (int i = 0; text.size() < (1u << 20); ++i) text += "paste " + std::to_string(i) + " ";
  text.resize(1u << 20);
  while (edits.size() < (1u << 20)) edits += "abcd\x7f\x7f\x7f\x7f";
  pasteFigures(text, "plain text");
  pasteFigures(edits, "typing and erasing");
}

// --apply and --show over 10,000 driver files, against a C floor doing the
// same file work; and the peak memory at 1,000 and 10,000 files.
void batchFigures(const std::string& floorPath) {
  char resolved[4096];
  const std::string floorProgram = realpath(floorPath.c_str(), resolved) ? resolved : floorPath;  // run from the folder
  TempDirectory dir, scratch;
  const std::string input = scratch.write("input", "");
  std::vector<std::string> names;
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "driver%05d.drv", i);
    names.push_back(name);
    std::ofstream(dir.path() + "/" + name, std::ios::binary) << std::string(96, 'd');
  }
  const auto with = [&](std::vector<std::string> argv, std::size_t files) {
    argv.insert(argv.end(), names.begin(), names.begin() + static_cast<long>(files));
    return argv;
  };
  const auto ms = [&](std::vector<std::string> argv) {
    return [&, argv] { return timedRun(with(argv, names.size()), dir.path(), input).ms; };
  };
  const Paired apply = paired(ms({programPath(), "--apply=J"}), ms({floorProgram}));
  const Paired show = paired(ms({programPath(), "--show"}), ms({floorProgram, "-s"}));
  row("--apply over 10,000 files", num(apply.own.median, 1) + " ms", rounds());
  row("  the C floor, the same safe calls", num(apply.floor.median, 1) + " ms", "path, fstat, reopen, 2 locks, fstat, read, line, write, 2 closes");
  row("  --apply against the floor", num(apply.ratio, 2), "target <= 1.3, the rounds' ratios");
  row("--show over 10,000 files", num(show.own.median, 1) + " ms", rounds());
  row("  the C floor, reading only", num(show.floor.median, 1) + " ms", "the same calls, shared locks, no line or write");
  row("  --show against the floor", num(show.ratio, 2), "target <= 1.3, the rounds' ratios");
  // The log's sync: 1,000 files with their lines into a new file on disk,
  // against the same run into /dev/null, which keeps nothing.
  const std::string log = scratch.path() + "/apply.log";
  const Paired synced = paired([&] { return timedRun(with({programPath(), "--apply=J"}, 1000), dir.path(), input, log).ms; },
                               [&] { return timedRun(with({programPath(), "--apply=J"}, 1000), dir.path(), input).ms; });
  row("--apply over 1,000 files into a log on disk", num(synced.own.median, 1) + " ms", "lines synced a group of 64 at a time");
  row("  the same into /dev/null", num(synced.floor.median, 1) + " ms", "no sync: nothing to keep");
  row("  the sync's cost", num(synced.ratio, 2), "target <= 1.3, the rounds' ratios");
  const long small = timedRun(with({programPath(), "--apply=J"}, 1000), dir.path(), input).peakKb;
  const long large = timedRun(with({programPath(), "--apply=J"}, names.size()), dir.path(), input).peakKb;
  row("peak memory, --apply over 1,000 / 10,000 files", std::to_string(small) + " / " + std::to_string(large) + " kB",
      "the arguments themselves are ~200 kB");
  // A list of 100,000 names (the 10,000 ten times over) against one file.
  std::string list;
  for (int k = 0; k < 10; ++k)
    for (const std::string& name : names) list += name + '\0';
  const std::string listPath = scratch.write("list", list);
  long listKb = 0, oneKb = 0;
  for (int round = 0; round < kRounds; ++round) {
    listKb = std::max(listKb, timedRun({programPath(), "--show", "--files0-from=-"}, dir.path(), listPath).peakKb);
    oneKb = std::max(oneKb, timedRun({programPath(), "--show", names.front()}, dir.path(), input).peakKb);
  }
  row("peak memory, --show --files0-from=- of 100,000 names", std::to_string(listKb) + " kB",
      "the most of " + std::to_string(kRounds) + " rounds");
  row("  the same for one file named", std::to_string(oneKb) + " kB", "");
  row("  the list against one file", num(static_cast<double>(listKb) / static_cast<double>(oneKb), 2), "target <= 1.2");
}

// --restore of a 1,000,000-line log in each format, over 1,000 files named
// a thousand times each (the last line of each puts it back, the others
// find it so already), each line with its file's identity as --apply
// writes it: the reading alone (a dry run's lines, which touch no file);
// and the whole restore, the files put back as the apply left them before
// each round, against awk reading the same log.
void restoreFigures() {
  constexpr int kFiles = 1000, kLines = 1000000, kWholeLines = kLines;
  TempDirectory scratch;
  const std::string input = scratch.write("input", "");
  TempDirectory dir;
  // Rewritten in place before each round, so each keeps its identity.
  const auto applied = [&] {
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "driver%04d.drv", i);
      std::string bytes(96, 'd');
      bytes.replace(72, 3, std::string("\x3c\x50\x00", 3));
      bytes.replace(76, 3, std::string("\x78\xa0\xaa", 3));
      dir.write(name, bytes);
    }
  };
  applied();
  std::vector<std::pair<std::string, std::string>> identities;  // device and inode of each file, in decimal
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/driver%04d.drv", i);
    struct stat info {};
    if (::stat((dir.path() + name).c_str(), &info) != 0) std::abort();
    identities.emplace_back(std::to_string(info.st_dev), std::to_string(info.st_ino));
  }
  for (const char* format : {"text", "tsv", "json"}) {
    const std::string f = format;
    // The log an --apply wrote, or its dry run's.
    const auto logOf = [&](bool written, int lines) {
      std::string log = f == "json" ? "[\n" : "";
      log.reserve(150u * static_cast<unsigned>(lines));
      for (int i = 0; i < lines; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "driver%04d.drv", i % kFiles);
        const auto& [device, inode] = identities[static_cast<std::size_t>(i % kFiles)];
        if (f == "text") {
          log += std::string(name) + "  #030201/#060504 -> #00503C/#AAA078" +
                 (written ? "  (file " + device + ":" + inode + ")\n" : "  (dry run: not written)\n");
        } else if (f == "tsv") {
          log += std::string(name) + "\t#030201/#060504\t#00503C/#AAA078" +
                 (written ? "\twritten\t" + device + ":" + inode + "\n" : "\tnot written\n");
        } else {
          log += std::string(i == 0 ? "  " : ",\n  ") + "{\"file\": \"" + name +
                 "\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\", \"written\": " +
                 (written ? "true, \"device\": " + device + ", \"inode\": " + inode + "}" : "false}");
        }
      }
      return f == "json" ? log + "\n]\n" : log;
    };
    // Written out before the runs and given back: a forked child counts the
    // pages it shares with the benchmark in its peak until its exec.
    const std::string logPath = scratch.write("log." + f, logOf(true, kWholeLines)),
                      dryPath = scratch.write("dry." + f, logOf(false, kLines));
    std::vector<double> whole, reading, awk, ratios;
    long wholeKb = 0, readingKb = 0;
    for (int round = 0; round < kRounds; ++round) {
      applied();
      const RunCost all = timedRun({programPath(), "--restore=" + logPath}, dir.path(), input);
      whole.push_back(all.ms);
      wholeKb = std::max(wholeKb, all.peakKb);
      awk.push_back(timedRun({"awk", "END { print NR }", logPath}, dir.path(), input).ms);
      ratios.push_back(all.ms / awk.back());
      const RunCost cost = timedRun({programPath(), "--restore=" + dryPath}, dir.path(), input);
      reading.push_back(cost.ms);
      readingKb = std::max(readingKb, cost.peakKb);
    }
    row(("--restore, 1,000,000 lines of " + f + ", reading").c_str(),
        num(spread(reading).median, 0) + " ms, " + std::to_string(readingKb / 1024) + " MB",
        "a dry run's lines, " + rounds());
    row("  the whole restore", num(spread(whole).median, 0) + " ms, " + std::to_string(wholeKb / 1024) + " MB",
        "1,000 files, " + rounds() + "; target <= 32 MB");
    row("  awk reading the same log", num(spread(awk).median, 0) + " ms", "END { print NR }");
    row("  the whole restore against awk", num(spread(ratios).median, 2), "target <= 5, the rounds' ratios");
  }
}

// The parts to run: all, or those KROMATIK_BENCH names (blank-separated:
// screens edits startup idle folder listing paste batch restore).
bool wanted(const char* part) {
  const char* chosen = std::getenv("KROMATIK_BENCH");
  if (chosen == nullptr || *chosen == '\0') return true;
  std::istringstream words(chosen);
  for (std::string word; words >> word;)
    if (word == part) return true;
  return false;
}

struct Tools {
  std::string floor, floorDynamic, fullyStatic, fullyShared, batchFloor, directFloor, floorTerminfo, directFloorPlain,
      unibiliumShared, peakMemory, linkedFloor, linkedDirectFloor;
};

std::size_t screenRatioFor(TerminalSession& s, const std::string& keys, const char* what) {
  const std::size_t bytes = bytesFor(s, keys);
  row(what, ratio(bytes, visibleCharacters(s)));
  return bytes;
}

// What a painter that knew the old picture must send at least for a new
// one: each row that differs written once from its first column (reached
// by CR LF from the row above, else by a cursor position), with an erase
// where the old row was longer, the rows that all turn empty down to the
// end with one erase below, and the cursor put in place.
std::size_t changedRowsFloor(const std::vector<std::string>& before, const TerminalSession& after) {
  std::size_t bytes = 0;
  int lastWritten = -1;
  int emptyFrom = 26;
  while (emptyFrom > 1 && after.row(emptyFrom - 1).empty()) --emptyFrom;
  for (int r = 1; r <= 25; ++r) {
    const std::string now = after.row(r), was = before[static_cast<std::size_t>(r - 1)];
    if (now == was) continue;
    if (r >= emptyFrom) {
      bytes += (lastWritten == r - 1 ? 2 : std::string("\x1b[" + std::to_string(r) + "H").size()) + 3;  // ESC [ J
      break;
    }
    bytes += lastWritten == r - 1 ? 2 : std::string("\x1b[" + std::to_string(r) + "H").size();
    bytes += now.size() + (was.size() > now.size() ? 3 : 0);  // ESC [ K
    lastWritten = r;
  }
  const auto [cursorRow, cursorColumn] = after.cursor();
  return bytes + ("\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(cursorColumn + 1) + "H").size();
}

std::vector<std::string> rowsOf(const TerminalSession& s) {
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r) rows.push_back(s.row(r));
  return rows;
}

// The bytes the keys bring, beside the floor of writing each changed row once.
std::size_t againstChangedRows(TerminalSession& s, const std::string& keys, const std::string& what, const std::string& name) {
  const std::vector<std::string> before = rowsOf(s);
  const std::size_t bytes = bytesFor(s, keys);
  const std::size_t floor = changedRowsFloor(before, s);
  row((what + ": bytes").c_str(), bytesText(bytes), "");
  row(("  " + name + ": the changed rows written once").c_str(), std::to_string(floor) + " bytes", "");
  row(("  " + name + " against that floor").c_str(), num(static_cast<double>(bytes) / static_cast<double>(floor), 2),
      "target <= 1.05");
  return bytes;
}

std::size_t screenFigures(const TempDirectory& dir) {
  std::size_t menuBytes = 0;
  {
    TerminalSession s({{}, dir.path()});
    quiet(s);
    row("file prompt: bytes / visible", ratio(s.output().size(), visibleCharacters(s)));
    press(s, "car.drv");
    menuBytes = screenRatioFor(s, "\r", "menu: bytes / visible");
    press(s, "zz");
    row("menu prompt redrawn after the unknown entry zz", bytesText(bytesFor(s, "\r")), "target <= 8");
    press(s, "3");
    screenRatioFor(s, "\r", "result: bytes / visible");
    press(s, " ");
    press(s, "d\r");
    row("typed at the end of a line", bytesText(bytesFor(s, "x")), "target <= 4");
    row("Backspace at the end", bytesText(bytesFor(s, "\x7f")), "target <= 4");
    press(s, "\x1b");
    press(s, "none.drv");
    screenRatioFor(s, "\r", "not-found: bytes / visible");
  }
  {
    // The menu after the prompt keeps the title and the notice: only the
    // rows that change need sending.
    TerminalSession s(Launch({}, dir.path()).with("NO_COLOR", "1"));
    quiet(s);
    press(s, "car.drv");
    againstChangedRows(s, "\r", "menu after the prompt, NO_COLOR", "the menu");
    // And back: the file prompt's six rows over the menu's twenty-two.
    press(s, "d");
    const std::size_t back = againstChangedRows(s, "\r", "file prompt after the menu (D, Enter)", "the file prompt");
    // What a careful C program sends for the same change: ESC [ 4 H, the
    // text, LF LF CR, "? ", ESC [ J (92 bytes); and for Esc erasing a
    // five-letter entry, ESC [ 5 D ESC [ K (7).
    row("  the file prompt against a careful C program's 92", num(static_cast<double>(back) / 92, 2), "target <= 1.05");
    press(s, "abcde");
    const std::size_t erase = bytesFor(s, "\x1b");
    row("Esc erasing a five-letter entry", bytesText(erase), "");
    row("  against a careful C program's 7", num(static_cast<double>(erase) / 7, 2), "target <= 1.05");
  }
  {
    TerminalSession s({{"/?"}, dir.path()});
    quiet(s);
    row("usage: bytes / visible", ratio(s.output().size(), visibleCharacters(s)));
  }
  {
    TerminalSession s({{"car.drv"}, dir.path()});
    quiet(s);
    row("direct run's first screen (menu): bytes / visible", ratio(s.output().size(), visibleCharacters(s)),
        "with 24 colour swatches");
  }
  {
    // One session at a time: the first holds its file locked.
    TerminalSession plain(Launch({"car.drv"}, dir.path()).with("NO_COLOR", "1"));
    quiet(plain);
    row("the same without swatches (NO_COLOR)", ratio(plain.output().size(), visibleCharacters(plain)));
  }
  return menuBytes;
}

// A 60-character entry of varied text: an edit in its middle shifts a tail
// whose every cell changes.
const std::string kVariedEntry = "TurboLane 350Z, Celica & X2 RX-8: shale green/olive drab #42";

Launch peerInputBox(const char* program) {
  Launch launch;
  launch.program = program;
  launch.arguments = {"--inputbox", "Enter short filename", "10", "72", kVariedEntry};
  return launch;
}

// Insert, then Backspace, 30 characters from the end of the entry. Peers
// take Left as the terminal's application-mode key.
void midLineEdits(TerminalSession& s, const char* who, const char* left, const char* insertMode, const char* note) {
  for (int i = 0; i < 30; ++i) press(s, left);
  press(s, insertMode);
  row((std::string(who) + ": insert mid-line").c_str(), bytesText(bytesFor(s, "w")), note);
  row((std::string(who) + ": Backspace mid-line").c_str(), bytesText(bytesFor(s, "\x7f")), note);
}

void editFigures(const TempDirectory& dir) {
  {
    TerminalSession s({{}, dir.path()});
    quiet(s);
    press(s, kVariedEntry);
    midLineEdits(s, "kromatik, 60 varied characters", "\x1b[D", "\x1b[2~", "target <= 8");
  }
  for (const char* peer : {"dialog", "whiptail"}) {
    if (!installed(peer)) {
      row((std::string("peer: ") + peer).c_str(), "missing", "install it to compare");
      continue;
    }
    TerminalSession s(peerInputBox(peer));
    quiet(s);
    midLineEdits(s, (std::string("peer: ") + peer + " --inputbox").c_str(), "\x1bOD", "", "");
  }
}

void peerMenuFigures(std::size_t menuBytes) {
  TerminalSession s(dialogMenu());
  quiet(s);
  const std::size_t peerMenuBytes = s.output().size();
  row("peer: dialog --menu first screen: bytes / visible", ratio(peerMenuBytes, visibleCharacters(s)));
  // dialog turns on application cursor keys: Down is ESC O B there.
  row("peer: one Down key", bytesText(bytesFor(s, "\x1bOB")));
  if (menuBytes != 0)
    row("menu bytes against the peer's first screen", num(static_cast<double>(menuBytes) / peerMenuBytes, 2),
        "target <= 0.25");
}

// Enough rounds that two runs agree within 0.05; KROMATIK_BENCH_ROUNDS
// sets fewer for a quick look.
int startRounds() {
  const char* rounds = std::getenv("KROMATIK_BENCH_ROUNDS");
  return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 300;
}
constexpr int kStartQuietMs = 25;

// From just before the exec, in the child, to the screen's last byte: the
// pseudo-terminal's set-up is on neither side. Where the screen's length is
// known, the start ends at the read that brings it, and the next begins at
// once: a wait for quiet after some starts (a floor that ends as the
// emulator answers it is quiet at once) and not after others would let
// some start on a warmer machine than others.
double firstScreenMs(const Launch& launch, std::size_t screenBytes) {
  TerminalSession s(launch);
  if (screenBytes == 0)
    quiet(s, kStartQuietMs);
  else
    s.waitUntil([&] { return s.output().size() >= screenBytes; }, 5000);
  return static_cast<double>(s.lastOutputNs() - s.execNs()) / 1e6;
}

std::string firstScreenBytes(const Launch& launch) {
  TerminalSession s(launch);
  quiet(s);
  return s.output();
}

// The floor's launch, given the bytes it writes; its program is set where
// it is added.
Launch floorWriting(const std::string& bytes) { return Launch().with("FLOOR_SCREEN", bytes); }

// The median of the ratios of each round, the rounds interleaved so that a
// loaded moment weighs on both sides alike; with the medians of the odd and
// the even rounds, which say how far one run can be trusted.
std::string ratioOfRounds(const std::vector<double>& own, const std::vector<double>& floor) {
  std::vector<double> all, odd, even;
  for (std::size_t i = 0; i < own.size() && i < floor.size(); ++i) {
    all.push_back(own[i] / floor[i]);
    (i % 2 ? odd : even).push_back(own[i] / floor[i]);
  }
  if (odd.empty() || even.empty()) return "-";
  return num(spread(all).median, 2) + " (halves " + num(spread(even).median, 2) + ", " + num(spread(odd).median, 2) +
         ")";
}

void startupFigures(const TempDirectory& dir, const Tools& tools, bool peer) {
  const Launch prompt({}, dir.path()), direct({"car.drv"}, dir.path());
  const std::string promptBytes = firstScreenBytes(prompt), directBytes = firstScreenBytes(direct);
  struct Side {
    const char* what;
    Launch launch;
    std::size_t screenBytes;  // 0: not known, the start ends at quiet
    std::vector<double> ms;
  };
  std::vector<Side> sides = {{"kromatik", prompt, promptBytes.size(), {}},
                             {"kromatik car.drv", direct, directBytes.size(), {}}};
  const auto add = [&](const char* what, const std::string& program, Launch launch, std::size_t screenBytes) {
    if (program.empty()) return;
    launch.program = program;
    sides.push_back({what, launch, screenBytes, {}});
  };
  const auto withFileWork = [&](Launch launch) {
    launch.arguments = direct.arguments;
    launch.directory = direct.directory;
    return launch;
  };
  add("floor linked alike, the prompt's bytes", tools.linkedFloor, floorWriting(promptBytes), promptBytes.size());
  add("floor linked alike, with the file work", tools.linkedDirectFloor, withFileWork(floorWriting(directBytes)),
      directBytes.size());
  add("floor reading terminfo, the prompt's bytes", tools.floorTerminfo, floorWriting(promptBytes), promptBytes.size());
  add("floor reading terminfo, with the file work", tools.directFloor, withFileWork(floorWriting(directBytes)),
      directBytes.size());
  add("plain floor, the prompt's bytes", tools.floorDynamic, floorWriting(promptBytes), promptBytes.size());
  add("plain floor, the menu's bytes", tools.floorDynamic, floorWriting(directBytes), directBytes.size());
  add("plain floor with the file work", tools.directFloorPlain, withFileWork(floorWriting(directBytes)),
      directBytes.size());
  add("plain floor linked static, the prompt's bytes", tools.floor, floorWriting(promptBytes), promptBytes.size());
  add("kromatik with unibilium shared", tools.unibiliumShared, prompt, promptBytes.size());
  add("kromatik linked fully static", tools.fullyStatic, prompt, promptBytes.size());
  add("kromatik linked fully shared", tools.fullyShared, prompt, promptBytes.size());
  if (peer) sides.push_back({"dialog --menu", dialogMenu(), 0, {}});
  // A start is quicker after one that did the same work (the caches are
  // warm for it): the sides go in a new order every round, so that none
  // always follows the same one. The order is the same from run to run.
  std::mt19937 shuffle(37);
  std::vector<Side*> order;
  for (Side& side : sides) order.push_back(&side);
  for (int round = 0; round < startRounds(); ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (Side* side : order) side->ms.push_back(firstScreenMs(side->launch, side->screenBytes));
  }

  const auto times = [&](const char* what) -> const std::vector<double>& {
    for (const Side& side : sides)
      if (std::string(side.what) == what) return side.ms;
    static const std::vector<double> none;
    return none;
  };
  for (const Side& side : sides) {
    const Spread s = spread(side.ms);
    row(("exec to first screen: " + std::string(side.what)).c_str(), num(s.median, 2) + " ms",
        "spread " + num(s.low, 2) + " to " + num(s.high, 2) + " ms");
  }
  const auto compare = [&](const char* what, const char* own, const char* floor, const char* note) {
    if (times(own).empty() || times(floor).empty()) return;
    row(what, ratioOfRounds(times(own), times(floor)), note);
  };
  std::printf("(%d interleaved rounds; the prompt is %zu bytes, the direct run's menu %zu)\n", startRounds(),
              promptBytes.size(), directBytes.size());
  compare("kromatik against the floor linked alike", "kromatik", "floor linked alike, the prompt's bytes",
          "target <= 1.10");
  compare("kromatik car.drv against the same with the file work", "kromatik car.drv",
          "floor linked alike, with the file work", "target <= 1.10");
  compare("kromatik against the C floor reading terminfo", "kromatik", "floor reading terminfo, the prompt's bytes",
          "the C floor");
  compare("kromatik car.drv against the C floor with the file work", "kromatik car.drv",
          "floor reading terminfo, with the file work", "the C floor");
  compare("kromatik against the plain floor", "kromatik", "plain floor, the prompt's bytes", "the old floor");
  compare("kromatik car.drv against the plain floor with the file work", "kromatik car.drv",
          "plain floor with the file work", "the old floor");
  compare("kromatik car.drv against the plain floor", "kromatik car.drv", "plain floor, the menu's bytes", "");
  compare("unibilium shared against the floor reading terminfo", "kromatik with unibilium shared",
          "floor reading terminfo, the prompt's bytes", "the link before");
  compare("fully static against the static plain floor", "kromatik linked fully static",
          "plain floor linked static, the prompt's bytes", "");
  compare("fully shared against the floor reading terminfo", "kromatik linked fully shared",
          "floor reading terminfo, the prompt's bytes", "");
  compare("dialog against kromatik", "dialog --menu", "kromatik", "");
}

void idleFigures(const TempDirectory& dir, bool peer) {
  TerminalSession usage({{"/?"}, dir.path()});
  quiet(usage);
  // The CPU a waiting program takes, in kRounds windows of 100 ms: all of
  // it, and in how many windows it took any.
  const auto idle = [](pid_t pid, const char* what) {
    long long total = 0;
    int busy = 0;
    for (int round = 0; round < kRounds; ++round) {
      const long long before = cpuNs(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const long long used = cpuNs(pid) - before;
      total += used;
      busy += used != 0;
    }
    row(what, std::to_string(total) + " ns",
        "target 0; busy in " + std::to_string(busy) + " of " + std::to_string(kRounds) + " windows of 100 ms");
  };
  idle(usage.pid(), "CPU idle 3 s at the usage key wait");

  TerminalSession s({{}, dir.path()});
  quiet(s);
  idle(s.pid(), "CPU idle 3 s at the file prompt");
  press(s, "car.drv\r");
  idle(s.pid(), "CPU idle 3 s at the menu");

  // Apply latency: from the Enter of a scheme key to the complete result.
  std::vector<double> applies;
  for (int i = 0; i < kRuns; ++i) {
    press(s, "x");
    const long long sent = nowNs();
    s.send("\r");
    s.waitForRow(9, "Press any key to continue...");
    quiet(s);
    applies.push_back(static_cast<double>(s.lastOutputNs() - sent) / 1e6);
    press(s, " ");
  }
  const Spread a = spread(applies);
  row("apply latency: Enter to complete result", num(a.median, 2) + " ms",
      "spread " + num(a.low, 2) + " to " + num(a.high, 2) + " ms");
  row("peak resident memory, whole interactive run", std::to_string(peakKb(s.pid())) + " kB",
      "one session of " + std::to_string(kRuns) + " applies");
  if (peer) {
    long most = 0;
    for (int round = 0; round < kRounds; ++round) {
      TerminalSession d(dialogMenu());
      quiet(d);
      const long atFirstScreen = peakKb(d.pid());
      press(d, "\x1bOB");
      most = std::max({most, atFirstScreen, peakKb(d.pid())});
    }
    row("peak resident memory, dialog", std::to_string(most) + " kB", "the most of " + std::to_string(kRounds) + " sessions");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Absolute, as the programs run in a folder of their own.
  const auto argument = [&](int i) {
    char resolved[4096];
    return std::string(argc <= i ? "" : realpath(argv[i], resolved) ? resolved : argv[i]);
  };
  const Tools tools{argument(1), argument(4), argument(2), argument(3), argument(5),
                    argument(6), argument(7), argument(8), argument(9), argument(10), argument(11), argument(12)};
  peakMemoryTool = tools.peakMemory;
  TempDirectory dir;
  dir.write("CAR.DRV", std::string(96, 'c'));
  const bool peer = installed("dialog");

  std::printf("| %-46s | %22s | %-28s |\n", "measure", "figure", "note");
  std::printf("|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(24, '-').c_str(), std::string(30, '-').c_str());
  std::size_t menuBytes = 0;
  // Byte counts: the same in every round where the program is right.
  if (wanted("screens")) inRounds([&] { menuBytes = screenFigures(dir); });
  if (wanted("screens") && peer) inRounds([&] { peerMenuFigures(menuBytes); });
  if (wanted("edits")) inRounds([&] { editFigures(dir); });
  if (wanted("startup")) startupFigures(dir, tools, peer);
  if (wanted("idle")) idleFigures(dir, peer);
  if (wanted("folder")) bigFolderFigures();
  if (wanted("listing")) listingFigures();
  if (wanted("paste")) pasteFigures();
  if (wanted("batch") && !tools.batchFloor.empty()) batchFigures(tools.batchFloor);
  if (wanted("restore")) restoreFigures();
  return 0;
}
