#include "main/run_program.h"


#include "app/batch_run.h"
#include "app/batch_text.h"
#include "app/command_line.h"
#include "app/screen_flow.h"
#include "host/platform.h"

namespace kromatik {

namespace {

// Standard output kept until a flush or a full block, standard error
// written at once, after what standard output keeps, so the two interleave
// as they were said.
class StandardStreams final : public BatchOutput {
 public:
  explicit StandardStreams(BatchProcess& process) : process_(process) {}
  void out(std::string_view text) override {
    kept_ += text;
    if (kept_.size() >= kBlock) flush();
  }
  void flush() override {
    if (!failure_.empty()) throw OutputFailure{failure_};
    if (kept_.empty()) return;
    const bool written = process_.writeOut(kept_, failure_);
    kept_.clear();
    if (!written) throw OutputFailure{failure_};
  }
  void err(std::string_view text) override {
    try {
      flush();
    } catch (const OutputFailure&) {
      // Kept in failure_: the batch hears of it at its next flush.
    }
    process_.writeErr(text);
  }
  std::optional<std::string> readAll(std::string_view path, std::string& why) override {
    return process_.readAll(path, why);
  }
  bool stopAsked() override { return process_.stopAsked(); }

 private:
  static constexpr std::size_t kBlock = 4096;
  BatchProcess& process_;
  std::string kept_;
  std::string failure_;  // why standard output failed, once it has
};

int runScripted(const std::vector<std::string>& arguments) {
  const BatchHost host = makeBatchHost();
  StandardStreams streams(*host.process);
  const ParsedCommand parsed = parseBatchCommand(arguments);
  if (!parsed.command) {
    streams.err("kromatik: " + plainName(parsed.problem) + " (see kromatik --help)\n");
    return kUsageError;
  }
  DriverFiles files(*host.files);
  const int status = runBatch(*parsed.command, files, streams, versionText(kLicenceFile));
  host.process->endAsAsked();
  return status;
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
