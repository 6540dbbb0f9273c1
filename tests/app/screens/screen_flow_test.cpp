// The screen flow's decisions on the fakes: a scripted run with redirected
// input and output over the disk in memory.
#include "app/screens/screen_flow.h"

#include <gtest/gtest.h>

#include "tests/fake_terminal.h"
#include "tests/memory_file_system.h"

namespace kromatik {

namespace {

// The disk belongs to the run and not to the services, so a case can fill it before runScript and
// read it once the terminal and the services are gone.
struct ScriptedRun {
  std::string transcript;
  MemoryFileSystem disk;
};

void runScript(ScriptedRun& run, const std::string& script, std::vector<std::string> arguments = {}) {
  FakeTerminal terminal(false, false);
  terminal.input = script;
  terminal.inputEnds = true;
  FakePrinter printer;
  Services services(terminal, printer, run.disk, std::move(arguments));
  // run() leaves by ProgramExit, even when the script quits in the ordinary way. The macro catches
  // it, so the transcript can still be copied before the terminal goes.
  EXPECT_THROW(ScreenFlow(services).run(), ProgramExit);
  run.transcript = terminal.stream;
}

std::string driver() {
  std::string bytes;
  for (int i = 0; i < 96; ++i) bytes += static_cast<char>(i);
  return bytes;
}

}  // namespace

TEST(ScreenFlow, ScriptedRunsOnTheFakes) {
  std::string applied = driver();
  // Byte i of driver() holds the value i, so a write in the wrong place shows. Bytes 72 to 74 and
  // 76 to 78 change; byte 75 between them stays, and so does the length of 96.
  applied.replace(72, 3, "\x28\x1e\xbe");
  applied.replace(76, 3, "\x28\x1e\xbe");
  const struct {
    const char* script;
    std::vector<std::string> arguments;
    const char* shows;
    std::string carAfter;
  } cases[] = {
      {"car.drv\r3\r \rq\r", {}, "350Z (Red) color scheme selected for the TurboLane driver car.drv", applied},
      {"car.drv\rzz\rD\rQuit\r", {}, "? zz\r\n", driver()},  // no key: the menu again, then another file
      {"nofile.drv\r \rquit\r", {}, "nofile.drv TurboLane driver file not found!", driver()},
      {"small.drv\r \rquit\r", {}, "small.drv does not appear to be a valid TurboLane driver file!", driver()},
      {"3\r ", {"car.drv"}, "Press any key to exit...", applied},  // direct: it ends after the result
      {" ", {"/?"}, "KROMATIK <short_filename>", driver()},
  };
  for (const auto& c : cases) {
    ScriptedRun run;
    run.disk.add("CAR.DRV", MemoryFileSystem::Kind::kFile, driver());
    // One byte short of the 96 that driver() builds, and so turned down.
    run.disk.add("SMALL.DRV", MemoryFileSystem::Kind::kFile, std::string(95, 's'));
    runScript(run, c.script, c.arguments);
    EXPECT_NE(run.transcript.find(c.shows), std::string::npos) << c.script << "\n" << run.transcript;
    EXPECT_EQ(run.disk.bytes("CAR.DRV"), c.carAfter) << c.script;
    // The same two names as before the run: nothing left behind, nothing removed.
    EXPECT_EQ(run.disk.namesIn(""), (std::vector<std::string>{"CAR.DRV", "SMALL.DRV"})) << c.script;
  }
}

}  // namespace kromatik
