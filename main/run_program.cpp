#include "main/run_program.h"

#include <cstdio>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/screen_flow.h"
#include "host/platform.h"

namespace kromatik {

namespace {

// Standard output and standard error, as they are.
class StandardStreams final : public BatchOutput {
 public:
  void out(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
  void err(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

int runScripted(const std::vector<std::string>& arguments) {
  StandardStreams streams;
  const ParsedCommand parsed = parseBatchCommand(arguments);
  if (!parsed.command) {
    streams.err("kromatik: " + parsed.problem + " (see kromatik --help)\n");
    return kUsageError;
  }
  const std::unique_ptr<HostFileSystem> host = makeFileSystem();
  DriverFiles files(*host);
  return runBatch(*parsed.command, files, streams, versionText(kLicenceFile));
}

}  // namespace

int runProgram(std::vector<std::string> arguments) {
  if (isBatchCommandLine(arguments)) return runScripted(arguments);
  Host host = makeHost();
  Services services(*host.terminal, *host.printer, *host.files, std::move(arguments));
  try {
    ScreenFlow(services).run();
  } catch (const ProgramExit&) {
    host.terminal->endAsAsked();
  } catch (...) {
    services.handBack();  // whatever went wrong, the terminal is handed back
    throw;
  }
  return 0;
}

}  // namespace kromatik
