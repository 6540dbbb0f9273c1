// The undo log as a write-ahead log, on real files: each file's line is
// out and synced before the file is written, a restore writes only the
// very files its log names, any log a pipeline makes is read, as it comes.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/batch_run.h"
#include "tests/e2e/driver_bytes.h"

namespace kromatik::e2e {

namespace {

using namespace std::string_literals;

// Where, in the log, the line naming file ends (after its line end, or a
// JSON object's closing brace); npos where none does.
std::size_t lineEndOf(const std::string& log, const std::string& file) {
  for (const std::string& start : {"\n" + file + "  ", "\n" + file + "\t"}) {
    const std::size_t at = ("\n" + log).find(start);
    if (at != std::string::npos) return log.find('\n', at) + 1;
  }
  const std::size_t at = log.find("\"file\": \"" + file + "\"");
  return at == std::string::npos ? at : log.find('}', at) + 1;
}

// Replays the record of calls as a crash study does: at each pwrite, the
// bytes of the log a power cut would keep are those synced so far; the
// line of the file written must lie wholly within them. Returns the syncs.
int expectEachWriteAfterItsSyncedLine(const std::string& record, const std::string& log, const std::string& what) {
  std::istringstream calls(record);
  long long synced = 0;
  int syncs = 0, writes = 0;
  for (std::string call, argument; calls >> call >> argument;) {
    if (call == "sync") {
      synced = std::stoll(argument);
      ++syncs;
    } else if (call == "pwrite") {
      ++writes;
      const std::size_t end = lineEndOf(log, argument);
      EXPECT_NE(end, std::string::npos) << what << ": " << argument << " was written with no line";
      if (end != std::string::npos) {
        EXPECT_LE(static_cast<long long>(end), synced) << what << ": " << argument << " was written before its line was synced";
      }
    }
  }
  EXPECT_GT(writes, 0) << what;
  return syncs;
}

}  // namespace

// Over 150 files (three groups) and back, in text and JSON: no file is
// written before a sync that covers its line, and the lines of a group
// cost one sync (a new log's folder entry once besides).
TEST(WriteAhead, EveryWriteFollowsASyncOfItsLine) {
  for (const char* format : {"--format=text", "--format=json"}) {
    TempDirectory dir, scratch;
    const std::vector<std::string> names = makeFiles(dir, 150, driver(), 3);
    const std::string applyRecord = scratch.path() + "/apply", restoreRecord = scratch.path() + "/restore";
    const Transcript applied = run(dir, Batch({"--apply=J", format}).files(names).recordingCalls(applyRecord));
    ASSERT_EQ(applied.status, 0) << applied.errors;
    const int syncs = expectEachWriteAfterItsSyncedLine(scratch.read("apply"), applied.output, format);
    EXPECT_LE(syncs, 150 / 64 + 2) << format << ": a sync a line";
    dir.write(".log", applied.output);
    const Transcript restored = run(dir, Batch({"--restore=.log", format}).recordingCalls(restoreRecord));
    ASSERT_EQ(restored.status, 0) << restored.errors;
    expectEachWriteAfterItsSyncedLine(scratch.read("restore"), restored.output, format + " restore"s);
    for (const std::string& name : names) EXPECT_EQ(dir.read(name), driver()) << name;
  }
}

// Killed between the lines and the writes: the files whose line is out and
// whose write never came are "already as it was" to a restore, which says
// so in a row of their own; nothing is written to them, and the status is 0.
TEST(WriteAhead, ALineOutWhoseWriteNeverCameIsAlreadyAsItWas) {
  for (const char* format : {"text", "tsv", "json"}) {
    TempDirectory dir;
    const std::vector<std::string> names = makeFiles(dir, 3, driver(), 3);
    const Transcript killed = run(dir, Batch({"--apply=J", "--format="s + format}).files(names).failingWrites("2 kill"));
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_EQ(dir.read(names[0]), kJeepDriver);
    EXPECT_EQ(dir.read(names[1]), driver());
    dir.write(".log", killed.output);
    const Transcript restored = run(dir, Batch({"--restore=.log", "--format="s + format}));
    EXPECT_EQ(restored.status, 0) << format << ": " << restored.errors;
    EXPECT_EQ(restored.errors, "") << format;
    for (const std::string& name : names) EXPECT_EQ(dir.read(name), driver()) << format << ": " << name;
    const std::vector<std::string> rows = linesOf(restored.output);
    for (const std::string& name : {names[1], names[2]}) {
      bool said = false;
      for (const std::string& row : rows)
        said = said || (row.find(name) != std::string::npos && (row.find("already as it was") != std::string::npos ||
                                                                row.find("\"already\": true") != std::string::npos));
      EXPECT_TRUE(said) << format << ": nothing said of " << name << " in\n" << restored.output;
    }
    // The restore's output is a log itself: restored in turn, it recolours
    // the one file it changed, and only that one.
    dir.write(".again", restored.output);
    EXPECT_EQ(run(dir, Batch({"--restore=.again"})).status, 0);
    EXPECT_EQ(dir.read(names[0]), kJeepDriver) << format;
    EXPECT_EQ(dir.read(names[1]), driver()) << format;
  }
}

// A file replaced since the apply, by a symlink or a hard link to another
// file holding the very colours the apply wrote, is refused: the other
// file is never written.
TEST(WriteAhead, ARestoreWritesNoFileButTheOneLogged) {
  for (const char* format : {"text", "tsv", "json"}) {
    for (const bool symbolic : {true, false}) {
      TempDirectory dir;
      dir.write("a.drv", driver());
      dir.write("b.drv", driver());
      const Transcript applied = run(dir, Batch({"--apply=J", "--format="s + format, "b.drv", "a.drv"}));
      ASSERT_EQ(applied.status, 0);
      dir.write("other.drv", kJeepDriver);
      const std::string a = dir.path() + "/a.drv", other = dir.path() + "/other.drv";
      unlink(a.c_str());
      ASSERT_EQ(symbolic ? symlink("other.drv", a.c_str()) : link(other.c_str(), a.c_str()), 0);
      dir.write(".log", applied.output);
      const Transcript restored = run(dir, Batch({"--restore=.log"}));
      const std::string what = format + (symbolic ? " symlink"s : " hard link"s);
      EXPECT_EQ(restored.status, 1) << what;
      EXPECT_NE(restored.errors.find("kromatik: a.drv: replaced since"), std::string::npos) << what << ": " << restored.errors;
      EXPECT_EQ(dir.read("other.drv"), kJeepDriver) << what << ": a file the log never named was written";
      EXPECT_EQ(dir.read("b.drv"), driver()) << what;
    }
  }
}

// The identity written is the file's own, in every format.
TEST(WriteAhead, EachLineNamesItsFileByItsIdentity) {
  TempDirectory dir;
  dir.write("a.drv", driver());
  const std::string identity = identityOf(dir.path() + "/a.drv");
  EXPECT_EQ(run(dir, Batch({"--apply=J", "a.drv"})).output,
            "a.drv  #030201/#060504 -> #00503C/#AAA078  (file " + identity + ")\n");
  EXPECT_EQ(run(dir, Batch({"--apply=J", "--format=tsv", "a.drv"})).output,
            "a.drv\t#00503C/#AAA078\t#00503C/#AAA078\twritten\t" + identity + "\n");
  const std::size_t colon = identity.find(':');
  EXPECT_NE(run(dir, Batch({"--apply=J", "--format=json", "a.drv"}))
                .output.find("\"device\": " + identity.substr(0, colon) + ", \"inode\": " + identity.substr(colon + 1)),
            std::string::npos);
}

// xargs runs the program once a group of names, each run writing a JSON
// array: the log of arrays end to end is restored whole.
TEST(WriteAhead, ALogOfSeveralRunsEndToEndIsRestoredWhole) {
  TempDirectory dir;
  const std::vector<std::string> names = makeFiles(dir, 7, driver(), 3);
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  dir.write(".list", list);
  const std::string command = "xargs -0 -n 2 '" + programPath() + "' --apply=J --format=json < .list > .log";
  ASSERT_EQ(run(dir, Batch().under({"sh", "-c", command})).status, 0);
  for (const std::string& name : names) ASSERT_EQ(dir.read(name), kJeepDriver);
  const Transcript restored = run(dir, Batch({"--restore=.log"}));
  EXPECT_EQ(restored.status, 0) << restored.errors;
  for (const std::string& name : names) EXPECT_EQ(dir.read(name), driver()) << name;
}

// A log that never ends is read a part at a time, and a stop signal ends
// the read: memory stays small however much has been read.
TEST(WriteAhead, AnEndlessLogIsReadAsItComesAndAStopEndsIt) {
  TempDirectory dir;
  BatchRun running(dir, Batch({"--restore=/dev/zero"}));
  const std::string proc = "/proc/" + std::to_string(running.pid());
  long long read = 0;
  for (const long long deadline = nowMs() + 60000; nowMs() < deadline && read < (512LL << 20); sleepMs(10)) {
    std::ifstream io(proc + "/io");
    for (std::string key; io >> key;)
      if (key == "rchar:") io >> read;
  }
  ASSERT_GE(read, 512LL << 20) << "the log was not read";
  long rss = 0;
  std::ifstream status(proc + "/status");
  for (std::string key; status >> key;)
    if (key == "VmHWM:") status >> rss;
  EXPECT_LT(rss, 64 * 1024) << "kB held after 512 MB read";
  kill(running.pid(), SIGTERM);
  EXPECT_EQ(running.finish(), 128 + SIGTERM);
}

// A write that stops part way and then fails with EIO puts the bytes back
// as well as one that fills the disk: the file is as it was.
TEST(WriteAhead, AFailingWriteNeverTearsAFile) {
  TempDirectory dir;
  dir.write("a.drv", driver());
  const Transcript t = run(dir, Batch({"--apply=J", "a.drv"}).failingWrites("1 shortio"));
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(dir.read("a.drv"), driver());
  EXPECT_NE(t.errors.find("kromatik: a.drv: "), std::string::npos) << t.errors;
}

// Standard output as the run finds it: one that cannot be looked at stops
// the run before any file and is never reopened (a log opened to append
// keeps its lines); one open for reading only is named so; a standard input
// that is open, though fcntl fails on it, is read.
TEST(WriteAhead, StandardStreamsAreTakenAsTheyAre) {
  {
    TempDirectory dir, scratch;
    dir.write("a.drv", driver());
    const std::string logPath = scratch.write("log", "earlier lines\n");
    const int log = open(logPath.c_str(), O_WRONLY | O_APPEND);
    const Transcript t = run(dir, Batch({"--apply=J", "a.drv"}).to(log).fault("KROMATIK_TEST_FSTAT_OUT"));
    close(log);
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.errors.find("kromatik: standard output: cannot be looked at"), std::string::npos) << t.errors;
    EXPECT_EQ(scratch.read("log"), "earlier lines\n");
    EXPECT_EQ(dir.read("a.drv"), driver());
  }
  {
    TempDirectory dir;
    dir.write("a.drv", driver());
    const int readOnly = open("/dev/null", O_RDONLY);
    const Transcript t = run(dir, Batch({"--apply=J", "a.drv"}).to(readOnly));
    close(readOnly);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.errors, "kromatik: standard output: open for reading only; no file written, as its lines could not be kept\n");
    EXPECT_EQ(dir.read("a.drv"), driver());
  }
  {
    TempDirectory dir;
    dir.write("a.drv", driver());
    const std::string list = dir.write(".list", "a.drv"s + '\0');
    const int in = open(list.c_str(), O_RDONLY);
    const Transcript t = run(dir, Batch({"--apply=J", "--files0-from=-"}).from(in).fault("KROMATIK_TEST_GETFD_IN"));
    close(in);
    EXPECT_EQ(t.status, 0) << t.errors;
    EXPECT_EQ(dir.read("a.drv"), kJeepDriver);
  }
}

// A log that cannot be kept: when the sync of standard output fails, no
// file of the group is written, nor any after it, and one line says why.
TEST(WriteAhead, ALogThatCannotBeSyncedWritesNoFile) {
  TempDirectory dir;
  const std::vector<std::string> names = makeFiles(dir, 3, driver(), 3);
  const Transcript t = run(dir, Batch({"--apply=J"}).files(names).fault("KROMATIK_TEST_SYNC_OUT"));
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.errors, "kromatik: standard output: input/output error; stopped, f000.drv and the files after it not written\n");
  for (const std::string& name : names) EXPECT_EQ(dir.read(name), driver()) << name;
}

// With few file handles a group is written as soon as no handle is left,
// and every file is done.
TEST(WriteAhead, AGroupNeverRunsOutOfHandles) {
  if (kNoHandlesToSpare) GTEST_SKIP() << kNoHandlesToSpare;
  TempDirectory dir;
  const std::vector<std::string> names = makeFiles(dir, 40, driver(), 3);
  const Transcript t = run(dir, Batch({"--apply=J"}).files(names).withHandles(12));
  EXPECT_EQ(t.status, 0) << t.errors;
  for (const std::string& name : names) EXPECT_EQ(dir.read(name), kJeepDriver) << name;
}

// Without /proc the batch writes to the shell's own descriptor, which
// blocks: a terminate still ends a wait for a reader that stopped reading.
TEST(WriteAhead, WithoutProcAStopEndsAWaitForTheReader) {
  TempDirectory dir;
  const std::vector<std::string> names = makeFiles(dir, 300, driver(), 3);
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  fcntl(output[0], F_SETPIPE_SZ, 4096);
  BatchRun running(dir, Batch({"--apply=J"}).files(names).to(output[1]).fault("KROMATIK_TEST_NO_PROC"));
  close(output[1]);
  // Full: the program waits in a write on the shell's own descriptor.
  waitUntilHeld(running.pid());
  int queued = 0;
  ioctl(output[0], FIONREAD, &queued);
  ASSERT_GT(queued, 0) << "held before anything was written";
  kill(running.pid(), SIGTERM);
  EXPECT_EQ(running.finish(), 128 + SIGTERM) << "the reader was still awaited";
  close(output[0]);
}

}  // namespace kromatik::e2e
