// The scripts' mode where it can go wrong: a write that fails or a signal
// at one moment (held there by a preloaded library, an unread pipe or a
// file-size limit), an output that cannot be written, files the user may
// only read, names a terminal or a parser must not take as they are, and a
// /proc that is not the kernel's.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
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
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/driver_bytes.h"
#include "tests/e2e/json.h"
#include "tests/e2e/batch_run.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {


// Whether a throwaway user and mount namespace can be had here (a tmpfs
// mounted there is seen by nothing else).
bool namespacesWork() {
  TempDirectory dir;
  return run(dir, Batch().under({"unshare", "-mr", "sh", "-c", "mount -t tmpfs none /mnt && exec true"})).status == 0;
}

// Each file is either as it was or wholly recoloured, and exactly the
// recoloured ones have a whole line in the log.
void expectOldOrNewWithLines(const TempDirectory& dir, const std::vector<std::string>& names, const std::string& output) {
  const std::string log = withoutIdentities(output);
  for (const std::string& name : names) {
    const std::string bytes = dir.read(name);
    const bool changed = bytes == kJeepDriver;
    EXPECT_TRUE(changed || bytes == driver()) << name << " is half written";
    const std::string line = name + "  #030201/#060504 -> #00503C/#AAA078\n";
    if (changed) {
      EXPECT_NE(log.find(line), std::string::npos) << name << " was changed with no line in the log";
    }
  }
}

}  // namespace

// A failing write and a kill or a signal at a write: every file old or
// new, every changed one with its line; the stop signals let the files in
// hand (a group whose lines are out) finish, then end the process as that
// signal does.
TEST(ScriptsTrust, AWriteThatFailsOrIsInterruptedLeavesEveryFileOldOrNew) {
  const struct {
    const char* fault;
    int status;
    int changed;  // files recoloured, of three
  } cases[] = {
      {"2 eio", 1, 1},     // the second file's write fails: it is left as it was
      {"2 short", 1, 2},   // it stops part way: the part written goes back, the third is done
      {"2 kill", 128 + SIGKILL, 1},
      {"2 int", 128 + SIGINT, 3},  // the three lines are out: their files are finished
      {"2 term", 128 + SIGTERM, 3},
      {"2 hup", 128 + SIGHUP, 3},
  };
  for (const auto& c : cases) {
    TempDirectory dir;
    const std::vector<std::string> names = makeFiles(dir, 3, driver());
    const Transcript t = run(dir, Batch({"--apply=J"}).files(names).failingWrites(c.fault));
    EXPECT_EQ(t.status, c.status) << c.fault << ": " << t.errors;
    expectOldOrNewWithLines(dir, names, t.output);
    int changed = 0;
    for (const std::string& name : names) changed += dir.read(name) == kJeepDriver;
    EXPECT_EQ(changed, c.changed) << c.fault;
    if (c.status == 1) {
      // In the words every message uses for the errno: EIO as for standard output.
      const std::string reason = std::string(c.fault) == "2 eio" ? "input/output error" : "disk full";
      EXPECT_NE(t.errors.find("kromatik: f01.drv: " + reason + "\n"), std::string::npos) << t.errors;
    }
  }
}

// Held in the write of the lines by a pipe nobody reads, a terminate stops
// the batch there: every line in the log is whole, every changed file has
// its line, and the files after the group held are untouched.
TEST(ScriptsTrust, ATerminateWhileTheLogIsFullStopsAfterTheFileInHand) {
  for (const char* format : {"--format=text", "--format=json"}) {
    TempDirectory dir;
    const std::vector<std::string> names = makeFiles(dir, 99, driver());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);
    const int capacity = fcntl(pipeFds[0], F_GETPIPE_SZ);
    BatchRun running(dir, Batch({"--apply=J", format}).files(names).to(pipeFds[1]));
    close(pipeFds[1]);
    // Full: the program waits to write lines.
    waitUntilHeld(running.pid());
    int queued = 0;
    ioctl(pipeFds[0], FIONREAD, &queued);
    ASSERT_GT(queued, capacity / 2) << "held before the pipe filled";
    kill(running.pid(), SIGTERM);
    std::string log;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) log.append(chunk, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    EXPECT_EQ(running.finish(), 128 + SIGTERM) << format;
    int changed = 0;
    for (const std::string& name : names) changed += dir.read(name) == kJeepDriver;
    EXPECT_LT(changed, 99) << format << ": the batch did not stop";
    // The changed files come first, each with its line; a line may be out
    // whose group was never written (a restore finds it already as it was).
    int named = 0;
    for (int i = 0; i < 99; ++i) {
      const bool line = log.find("\"" + names[i] + "\"") != std::string::npos || log.find(names[i] + "  ") != std::string::npos;
      named += line;
      EXPECT_EQ(dir.read(names[i]) == kJeepDriver, i < changed) << format << ": not the first files in order";
      if (i < changed) {
        EXPECT_TRUE(line) << format << ": " << names[i] << " was changed with no line";
      }
    }
    EXPECT_GE(named, changed) << format;
    if (std::string_view(format) == "--format=json") {
      // Closed, though stopped; unless the signal came while the lines
      // waited for the reader, which it ends at once: then the objects out
      // are whole.
      const bool closed = log.ends_with("\n]\n");
      const JsonValue items = JsonParser::parse(closed ? log : log + "\n]\n");
      EXPECT_EQ(items.items.size(), static_cast<std::size_t>(named)) << format;
    } else {
      EXPECT_EQ(log.back(), '\n') << "a line cut in two";
      EXPECT_EQ(linesOf(log).size(), static_cast<std::size_t>(named));
    }
  }
}

// A line that cannot be written: that file is not written, nor any after
// it, one line on standard error says why, and the status is 1 (no signal
// ends the process).
TEST(ScriptsTrust, AnOutputThatCannotBeWrittenStopsTheBatchBeforeTheFile) {
  {
    TempDirectory dir;
    const std::vector<std::string> names = makeFiles(dir, 2, driver());
    const int full = open("/dev/full", O_WRONLY);
    const Transcript t = run(dir, Batch({"--apply=J", names[0], names[1]}).to(full));
    close(full);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.errors,
              "kromatik: standard output: disk full; stopped, f00.drv and the files after it not written\n");
    for (const std::string& name : names) EXPECT_EQ(dir.read(name), driver()) << name;
  }
  {
    TempDirectory dir;
    const std::vector<std::string> names = makeFiles(dir, 2, driver());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);  // the reader has gone, as after head -1
    const Transcript t = run(dir, Batch({"--apply=J", "--format=tsv", names[0], names[1]}).to(pipeFds[1]));
    close(pipeFds[1]);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.errors, "kromatik: standard output: closed by its reader; stopped, f00.drv and the files after it not written\n");
    for (const std::string& name : names) EXPECT_EQ(dir.read(name), driver()) << name;
  }
  {
    // The log may grow to 600 bytes: some lines fit, one is cut, the rest
    // never start; the files of a group whose lines are not all out are
    // not written.
    TempDirectory dir;
    const std::vector<std::string> names = makeFiles(dir, 40, driver());
    Batch batch = Batch({"--apply=J"}).files(names);
    batch.fileSizeLimit = 600;
    const Transcript t = run(dir, batch);
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.errors.find("kromatik: standard output: past the file-size limit; stopped, f"), std::string::npos) << t.errors;
    EXPECT_EQ(linesOf(t.errors).size(), 1u) << t.errors;
    const std::size_t whole = static_cast<std::size_t>(std::count(t.output.begin(), t.output.end(), '\n'));
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, 40u);
    for (const std::string& name : names) EXPECT_EQ(dir.read(name), driver()) << name;
    expectOldOrNewWithLines(dir, names, t.output);
  }
}

// The reasons in words, and --show reading what it may only read.
TEST(ScriptsTrust, EachRefusalSaysWhyAndShowOnlyReads) {
  TempDirectory dir;
  chmod(dir.path().c_str(), 0755);
  dir.write("car.drv", driver());
  chmod(dir.write("ro.drv", driver()).c_str(), 0444);
  symlink("loop.drv", (dir.path() + "/loop.drv").c_str());
  dir.write("shared.drv", driver());
  dir.write("held.drv", driver());
  const int shared = open((dir.path() + "/shared.drv").c_str(), O_RDONLY);
  const int held = open((dir.path() + "/held.drv").c_str(), O_RDWR);
  ASSERT_EQ(flock(shared, LOCK_SH | LOCK_NB), 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const Transcript applied = run(dir, Batch({"--apply=J", "ro.drv", "loop.drv", "shared.drv", "held.drv"}));
  EXPECT_EQ(applied.errors,
            "kromatik: ro.drv: read-only\n"
            "kromatik: loop.drv: no such file\n"
            "kromatik: shared.drv: locked by another program\n"
            "kromatik: held.drv: locked by another program\n");
  EXPECT_EQ(applied.status, 1) << "every failure a refusal, none of them a short file";
  const Transcript shown = run(dir, Batch({"--show", "ro.drv", "shared.drv", "held.drv"}));
  EXPECT_EQ(shown.output, "ro.drv      #030201  #060504  -\nshared.drv  #030201  #060504  -\n");
  EXPECT_EQ(shown.errors, "kromatik: held.drv: locked by another program\n");
  close(shared);
  close(held);
  for (const char* name : {"ro.drv", "shared.drv", "held.drv"}) EXPECT_EQ(dir.read(name), driver()) << name;

  // Another user: a file of root's it may read but not write, and a folder
  // it may not enter.
  mkdir((dir.path() + "/closed").c_str(), 0700);
  dir.write("closed/x.drv", driver());
  const bool root = geteuid() == 0;
  const std::vector<std::string> asOther =
      root ? std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
           : std::vector<std::string>{};
  if (!root) chmod((dir.path() + "/closed").c_str(), 0);
  const Transcript denied =
      run(dir, Batch(root ? std::vector<std::string>{"--apply=J", "car.drv", "closed/x.drv"}
                          : std::vector<std::string>{"--apply=J", "closed/x.drv"})
                   .under(asOther));
  chmod((dir.path() + "/closed").c_str(), 0700);
  EXPECT_EQ(denied.errors, std::string(root ? "kromatik: car.drv: permission denied\n" : "") +
                               "kromatik: closed/x.drv: permission denied\n");
  EXPECT_EQ(dir.read("car.drv"), driver());
  if (root) {
    EXPECT_EQ(run(dir, Batch({"--show", "car.drv"}).under(asOther)).output, "car.drv  #030201  #060504  -\n");
  }

  if (!namespacesWork()) GTEST_SKIP() << "no user and mount namespace here: a read-only mount is not tried";
  const Transcript mounted =
      run(dir, Batch().under({"unshare", "-mr", "sh", "-c",
                              "mkdir ro && mount -t tmpfs none ro && cp car.drv ro/ && mount -o remount,ro ro && "
                              "\"$0\" --apply=J ro/car.drv; \"$0\" --show ro/car.drv"}));
  EXPECT_EQ(mounted.errors, "kromatik: ro/car.drv: read-only file system\n");
  EXPECT_EQ(mounted.output, "ro/car.drv  #030201  #060504  -\n");
}

// A /proc that is not the kernel's, as a private mount namespace may have
// it: every /proc/self/fd/N a link to another driver file (a tmpfs over the
// process's own fd folder, so the rest of /proc stays for the sanitizers). The file
// reached is not the file checked, so nothing is written.
TEST(ScriptsTrust, AReopenThatReachesAnotherFileIsRefused) {
  if (!namespacesWork()) GTEST_SKIP() << "no user and mount namespace here";
  TempDirectory dir;
  dir.write("named.drv", driver());
  dir.write("victim.drv", driver());
  const Transcript t = run(
      dir, Batch({"--apply=J", "named.drv"})
               .under({"unshare", "-mr", "sh", "-c",
                       "mount -t tmpfs none /proc/$$/fd && "
                       "for n in 3 4 5 6 7 8 9 10 11 12; do ln -s \"$PWD/victim.drv\" /proc/$$/fd/$n; done && "
                       "exec \"$0\" \"$@\""}));
  EXPECT_EQ(dir.read("victim.drv"), driver()) << "a file that was never named was written";
  EXPECT_EQ(dir.read("named.drv"), driver());
  EXPECT_EQ(t.errors, "kromatik: named.drv: replaced while it was opened\n");
  EXPECT_EQ(t.status, 1);
}

// The ending after a fatal signal writes to the terminal it opened at
// start, never to whatever /proc/self/fd names at that moment.
TEST(ScriptsTrust, TheEndingAfterASignalLooksNothingUpByName) {
  if (!namespacesWork()) GTEST_SKIP() << "no user and mount namespace here";
  TempDirectory dir;
  dir.write("victim.txt", "untouched");
  const Launch launch =
      Batch()
          .under({"unshare", "-mr", "sh", "-c",
                  "mount -t tmpfs none /proc/$$/fd && "
                  "for n in 0 1 2 3 4 5 6 7 8 9 10 11 12; do ln -s \"$PWD/victim.txt\" /proc/$$/fd/$n; done && exec \"$0\""})
          .launchIn(dir);
  TerminalSession session(launch);
  ASSERT_TRUE(session.waitForScreenText("type QUIT to exit")) << session.screenText();
  session.settle();
  kill(session.pid(), SIGUSR1);
  EXPECT_EQ(session.waitForExit(), 128 + SIGUSR1);
  session.settle(100, 1000);
  EXPECT_EQ(dir.read("victim.txt"), "untouched");
  EXPECT_TRUE(session.cursorVisible()) << "the terminal was not given back";
}

// Names as a terminal and a parser take them: no control of any kind in
// text (quoted as GNU ls quotes) or TSV (escaped), JSON valid UTF-8 with the exact bytes beside a name that is
// not, and a usage error that echoes no escape sequence.
TEST(ScriptsTrust, NamesReachNoTerminalOrParserAsControls) {
  TempDirectory dir;
  const struct {
    const char* what;
    std::string name, shown, tsv, inJson;  // inJson: the "file" field where the name is not UTF-8
  } names[] = {
      {"a raw C1 byte", "a\x9b" "1m.drv", "'a'$'\\233''1m.drv'", "a\\x9b1m.drv", "a\xef\xbf\xbd" "1m.drv"},
      {"C1 as UTF-8", "b\xc2\x9b" "2J.drv", "'b'$'\\302\\233''2J.drv'", "b\\xc2\\x9b2J.drv", ""},
      {"a tab and a line end", "c\td\ne.drv", "'c'$'\\t''d'$'\\n''e.drv'", "c\\td\\ne.drv", ""},
      {"ESC", "\x1b]0;x\a.drv", "''$'\\033'']0;x'$'\\a''.drv'", "\\x1b]0;x\\x07.drv", ""},
      {"Latin-1, not UTF-8", "caf\xe9.drv", "'caf'$'\\351''.drv'", "caf\\xe9.drv", "caf\xef\xbf\xbd.drv"},  // U+FFFD for the stray byte
      {"UTF-8 kept", "caf\xc3\xa9.drv", "caf\xc3\xa9.drv", "caf\xc3\xa9.drv", ""},
  };
  for (const auto& n : names) {
    dir.write(n.name, driver());
    const Transcript text = run(dir, Batch({"--show", n.name}));
    EXPECT_EQ(text.output, n.shown + "  #030201  #060504  -\n") << n.what;
    const Transcript tsv = run(dir, Batch({"--apply=J", "-n", "--format=tsv", n.name}));
    EXPECT_EQ(withoutIdentities(tsv.output), n.tsv + "\t#030201/#060504\t#00503C/#AAA078\tnot written\n") << n.what;
    const Transcript json = run(dir, Batch({"--show", "--format=json", n.name}));
    JsonValue parsed;
    ASSERT_NO_THROW(parsed = JsonParser::parse(json.output)) << n.what << ": " << json.output;
    const auto& fields = parsed[0].fields;
    if (fields.count("file_hex")) {
      std::string bytes;
      const std::string& hex = fields.at("file_hex").text;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      EXPECT_EQ(bytes, n.name) << n.what;
      EXPECT_EQ(parsed[0]["file"].text, n.inJson) << n.what;
    } else {
      EXPECT_TRUE(n.inJson.empty()) << n.what << ": no exact bytes beside a name that is not UTF-8";
      EXPECT_EQ(parsed[0]["file"].text, n.name) << n.what;
    }
  }
  const Transcript usage = run(dir, Batch({"--bogus\x1b]0;PWNED\a\x1b[2J", "car.drv"}));
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.errors, "kromatik: unknown option --bogus?]0;PWNED??[2J (see kromatik --help)\n");
}

// The command line's edges: an output that cannot hold the undo log
// writes no file, empty values are usage errors, a name no path can be is
// named so, and options stand anywhere whatever the environment says.
TEST(ScriptsTrust, TheCommandLinesEdges) {
  const std::string tooLong = std::string(300, 'x') + ".drv";
  const struct {
    const char* what;
    Batch batch;
    int status;
    std::string errors;
    bool written;  // car.drv holds scheme J afterwards
    bool restoring = false;  // car.drv recoloured before, as the log says
  } cases[] = {
      {"apply, standard output closed", Batch({"--apply=J", "car.drv"}).to(Batch::kClosed), 1,
       "kromatik: standard output: closed; no file written, as its lines could not be kept\n", false},
      {"restore, standard output closed", Batch({"--restore=log"}).to(Batch::kClosed), 1,
       "kromatik: standard output: closed; no file written, as its lines could not be kept\n", true, true},
      {"show, standard output closed", Batch({"--show", "car.drv"}).to(Batch::kClosed), 1,
       "kromatik: standard output: closed; stopped\n", false},
      {"list, standard output closed", Batch({"--list"}).to(Batch::kClosed), 1, "kromatik: standard output: closed\n", false},
      {"--restore=", Batch({"--restore="}), 2,
       "kromatik: --restore needs a log: --restore=LOG (- for standard input) (see kromatik --help)\n", true, true},
      {"--show --files0-from=", Batch({"--show", "--files0-from="}), 2,
       "kromatik: --files0-from needs a file: --files0-from=F (- for standard input) (see kromatik --help)\n", false},
      {"--apply --files0-from=", Batch({"--apply=J", "--files0-from="}), 2,
       "kromatik: --files0-from needs a file: --files0-from=F (- for standard input) (see kromatik --help)\n", false},
      {"an empty name in a list", Batch({"--apply=J", "--files0-from=names"}), 1,
       "kromatik: '': invalid zero-length file name\n", true},
      {"a name too long", Batch({"--show", tooLong}), 1, "kromatik: " + tooLong + ": name too long\n", false},
      {"POSIXLY_CORRECT keeps -n after a name", Batch({"--apply=J", "car.drv", "-n"}).with("POSIXLY_CORRECT", "1"), 0, "",
       false},
      {"two colours that differ in one are two wishes", Batch({"--apply=#112233/#445566", "--apply=#112233/#445567", "car.drv"}),
       2, "kromatik: --apply given twice: '#112233/#445566' and '#112233/#445567' (see kromatik --help)\n", false},
      {"a list with no final NUL keeps its last name", Batch({"--apply=J", "--files0-from=last"}), 0, "", true},
  };
  for (const auto& c : cases) {
    TempDirectory dir;
    dir.write("car.drv", driver());
    dir.write("names", std::string("car.drv\0\0", 9));
    dir.write("last", std::string("x.drv\0car.drv", 13));
    dir.write("x.drv", driver());
    dir.write("log", "car.drv  #030201/#060504 -> #00503C/#AAA078\n");
    if (c.restoring) dir.write("car.drv", kJeepDriver);
    const Transcript t = run(dir, c.batch);
    EXPECT_EQ(t.status, c.status) << c.what;
    EXPECT_EQ(t.errors, c.errors) << c.what;
    EXPECT_EQ(dir.read("car.drv"), c.written ? kJeepDriver : driver()) << c.what;
  }
}

// A stop signal ends a wait at once: for names or a log that do not come,
// and for a reader that does not read (the files in hand are then never
// written: not all their lines are out). The process ends by that signal.
TEST(ScriptsTrust, AStopSignalEndsAWaitForInputOrAReader) {
  for (const int sig : {SIGINT, SIGTERM}) {
    for (const char* reading : {"--files0-from=-", "--restore=-"}) {
      TempDirectory dir;
      int input[2];
      ASSERT_EQ(pipe(input), 0);
      BatchRun running(dir, Batch({reading[2] == 'f' ? "--show" : "-n", reading}).from(input[0]));
      close(input[0]);
      waitUntilHeld(running.pid());
      kill(running.pid(), sig);
      EXPECT_EQ(running.finish(), 128 + sig) << reading << ": the input was still awaited";
      close(input[1]);
    }
  }
  TempDirectory dir;
  const std::vector<std::string> names = makeFiles(dir, 99, driver());
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  fcntl(output[0], F_SETPIPE_SZ, 4096);
  const int capacity = fcntl(output[0], F_GETPIPE_SZ);
  BatchRun running(dir, Batch({"--apply=J"}).files(names).to(output[1]));
  close(output[1]);
  int queued = 0;
  for (const long long deadline = nowMs() + 10000; nowMs() < deadline && queued < capacity - 100; sleepMs(2))
    ioctl(output[0], FIONREAD, &queued);
  waitUntilHeld(running.pid());
  kill(running.pid(), SIGTERM);
  EXPECT_EQ(running.finish(), 128 + SIGTERM) << "the reader was still awaited";
  std::string log;
  char chunk[4096];
  for (ssize_t n; (n = read(output[0], chunk, sizeof chunk)) > 0;) log.append(chunk, static_cast<std::size_t>(n));
  close(output[0]);
  expectOldOrNewWithLines(dir, names, log);
  int changed = 0;
  for (const std::string& name : names) changed += dir.read(name) == kJeepDriver;
  EXPECT_LT(changed, 99);
}

// A list is taken as it comes: files are done while the rest of it is
// still to come, and the text's column is as wide as the names of its
// first 64 KiB need; a longer name after them runs into its columns.
TEST(ScriptsTrust, AListIsTakenAsItComes) {
  TempDirectory dir;
  dir.write("a.drv", driver());
  const std::string longName = "a name longer than the others.drv";
  dir.write(longName, driver());
  int input[2], output[2];  // the program keeps none of the test's ends
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  BatchRun running(dir, Batch({"--show", "--files0-from=-"}).from(input[0]).to(output[1]));
  close(input[0]);
  close(output[1]);
  const auto send = [&](std::string_view bytes) {
    for (ssize_t n; !bytes.empty(); bytes.remove_prefix(static_cast<std::size_t>(n)))
      if ((n = write(input[1], bytes.data(), bytes.size())) <= 0) return;
  };
  std::string first;
  for (int i = 0; i < 12000; ++i) first.append("a.drv", 6);  // past the part read ahead
  send(first);
  std::string shown;
  char chunk[4096];
  while (shown.find('\n') == std::string::npos) {
    pollfd ready{output[0], POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 10000), 1) << "no line while the list was still open";
    const ssize_t n = read(output[0], chunk, sizeof chunk);
    ASSERT_GT(n, 0) << "no line before the list ended";
    shown.append(chunk, static_cast<std::size_t>(n));
  }
  send(longName);
  close(input[1]);
  for (ssize_t n; (n = read(output[0], chunk, sizeof chunk)) > 0;) shown.append(chunk, static_cast<std::size_t>(n));
  close(output[0]);
  EXPECT_EQ(running.finish(), 0);
  const std::vector<std::string> lines = linesOf(shown);
  ASSERT_EQ(lines.size(), 12001u);
  EXPECT_EQ(lines.front(), "a.drv  #030201  #060504  -");
  EXPECT_EQ(lines.back(), "'" + longName + "'  #030201  #060504  -");
}

// What the batch says on standard error comes after what it said before
// on standard output, and an output that failed once is not written again.
TEST(ScriptsTrust, StandardErrorKeepsItsPlaceAndAFailedOutputStaysFailed) {
  TempDirectory dir;
  dir.write("a.drv", driver());
  dir.write("b.drv", driver());
  const Transcript merged =
      run(dir, Batch({"--show", "a.drv", "missing.drv", "b.drv"}).under({"sh", "-c", "exec \"$0\" \"$@\" 2>&1"}));
  EXPECT_EQ(merged.output,
            "a.drv        #030201  #060504  -\n"
            "kromatik: missing.drv: no such file\n"
            "b.drv        #030201  #060504  -\n");
  // The first write fails once (the line kept before a failure's words):
  // nothing after it goes out, though the writes after would go through.
  Batch once({"--show", "--format=json", "a.drv", "missing.drv", "b.drv"});
  once.failingWrites("0 none").with("KROMATIK_TEST_WRITE", "1");
  const Transcript stopped = run(dir, once);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.output, "");
  EXPECT_EQ(stopped.errors, "kromatik: missing.drv: no such file\nkromatik: standard output: input/output error; stopped\n");
}

// 0x1F is a control like the rest: escaped in text and TSV alike.
TEST(ScriptsTrust, UnitSeparatorIsAControlToo) {
  TempDirectory dir;
  dir.write("a\x1f.drv", driver());
  EXPECT_EQ(run(dir, Batch({"--show", "a\x1f.drv"})).output, "'a'$'\\037''.drv'  #030201  #060504  -\n");
  EXPECT_EQ(run(dir, Batch({"--show", "--format=tsv", "a\x1f.drv"})).output, "a\\x1f.drv\t#030201\t#060504\t\t\tok\n");
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// One set of words for one error, and the error that happened: out of
// file handles a driver file is "too many open files", not "not a regular
// file", with --show as with --apply.
TEST(ScriptsTrust, OutOfHandlesSaysSo) {
  if (kNoHandlesToSpare) GTEST_SKIP() << kNoHandlesToSpare;
  TempDirectory dir;
  dir.write("car.drv", driver());
  for (const char* action : {"--show", "--apply=J"}) {
    // Room for one more than the standard streams: the loader's, then the
    // file's first, never its second.
    const Transcript t = run(dir, Batch({action, "car.drv"}).withHandles(4));
    EXPECT_EQ(t.status, 1) << action;
    EXPECT_EQ(t.errors, "kromatik: car.drv: too many open files\n") << action;
  }
  EXPECT_EQ(dir.read("car.drv"), driver());
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// In a locale that is not UTF-8 no byte beyond ASCII of a name reaches
// the terminal, on standard output or in a message (a Latin-1 terminal
// takes 9b 32 4a for CSI 2 J and clears its screen); the text log so
// written restores the same files in a UTF-8 locale.
TEST(ScriptsTrust, ANameInALocaleWithoutUtf8IsEscapedByteByByte) {
  TempDirectory dir;
  const std::string clears = "x\xc3\x9b" "2J.drv", accented = "caf\xc3\xa9.drv";
  dir.write(clears, driver());
  dir.write(accented, driver());
  for (const char* locale : {"C", "POSIX"}) {
    const Transcript shown = run(dir, Batch({"--show", clears, "n\xc3\xa9.drv"}).with("LC_ALL", locale));
    EXPECT_EQ(shown.output, "'x'$'\\303\\233''2J.drv'  #030201  #060504  -\n") << locale;
    EXPECT_EQ(shown.errors, "kromatik: 'n'$'\\303\\251''.drv': no such file\n") << locale;
  }
  const Transcript applied = run(dir, Batch({"--apply=J", clears, accented}).with("LC_ALL", "C"));
  ASSERT_EQ(applied.status, 0) << applied.errors;
  for (const char c : applied.output) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << applied.output;
  dir.write(".log", applied.output);
  const Transcript restored = run(dir, Batch({"--restore=.log"}).with("LC_ALL", "C.UTF-8"));
  EXPECT_EQ(restored.status, 0) << restored.errors;
  EXPECT_EQ(dir.read(clears), driver());
  EXPECT_EQ(dir.read(accented), driver());
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// The errno that happened, in the words every message uses for it: an
// eventfd as standard output refuses text with EINVAL.
TEST(ScriptsTrust, AStandardOutputThatRefusesTextSaysWhy) {
  TempDirectory dir;
  const int event = eventfd(0, 0);
  ASSERT_GE(event, 0);
  const Transcript t = run(dir, Batch({"--list"}).to(event));
  close(event);
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.errors, "kromatik: standard output: invalid argument\n");
}

}  // namespace kromatik::e2e
