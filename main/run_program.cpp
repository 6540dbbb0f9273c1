#include "main/run_program.h"

#include <deque>
#include <unordered_set>

#include "app/scripts/batch_run.h"
#include "app/scripts/batch_text.h"
#include "app/screens/command_line.h"
#include "app/screens/screen_flow.h"
#include "host/platform.h"

namespace kromatik {

namespace {

// Standard output kept until a flush or a full block, standard error
// written at once, after what standard output keeps, so the two interleave
// as they were said. A block is sent before it would outgrow what a pipe
// takes in one piece (PIPE_BUF): so a write a stop signal ends never
// leaves a line cut in two.
class StandardStreams final : public BatchOutput {
 public:
  explicit StandardStreams(BatchProcess& process) : process_(process) {}
  void out(std::string_view text) override {
    if (!kept_.empty() && kept_.size() + text.size() > kBlock) flush();
    kept_ += text;
    if (kept_.size() >= kBlock) flush();
  }
  void flush() override {
    if (!failure_.empty()) throw OutputFailure{failure_, process_.stopAsked()};
    if (kept_.empty()) return;
    const bool written = process_.writeOut(kept_, failure_);
    kept_.clear();
    if (!written) throw OutputFailure{failure_, process_.stopAsked()};
  }
  void sync() override {
    flush();
    if (!process_.syncOut(failure_)) throw OutputFailure{failure_, process_.stopAsked()};
  }
  void err(std::string_view text) override {
    try {
      flush();
    } catch (const OutputFailure&) {
      // Kept in failure_: the batch hears of it at its next flush.
    }
    process_.writeErr(text);
  }
  bool outputOpen(std::string& why) override { return process_.outputOpen(why); }
  ColourDepth outputColours(bool forced) override { return process_.outputColours(forced); }
  bool textIsUtf8() override { return process_.textIsUtf8(); }
  std::unique_ptr<InputStream> openInput(std::string_view path, std::string& why) override {
    return process_.openInput(path, why);
  }
  bool stopAsked() override { return process_.stopAsked(); }

 private:
  static constexpr std::size_t kBlock = 4096;
  BatchProcess& process_;
  std::string kept_;
  std::string failure_;  // why standard output failed, once it has
};

// The file names with each pattern the platform leaves to the program
// replaced by the names it matches, in their order; one that matches
// nothing stays, and is then "no such file". Names point into the
// arguments or into the matches kept.
std::vector<std::string_view> expandPatterns(const ProgramArguments& given, const std::vector<std::string_view>& files,
                                             BatchProcess& process, std::deque<std::string>& matches) {
  std::unordered_set<const char*> patterns;
  for (std::size_t i = 0; i < given.arguments.size(); ++i)
    if (given.patterns[i]) patterns.insert(given.arguments[i].c_str());
  if (patterns.empty()) return files;
  std::vector<std::string_view> names;
  for (const std::string_view file : files) {
    if (!patterns.contains(file.data())) {
      names.push_back(file);
      continue;
    }
    const std::vector<std::string> found = process.namesMatching(file);
    if (found.empty()) names.push_back(file);
    for (const std::string& name : found) names.emplace_back(matches.emplace_back(name));
  }
  return names;
}

int runScripted(const ProgramArguments& given) {
  const BatchHost host = makeBatchHost();
  StandardStreams streams(*host.process);
  ParsedCommand parsed = parseBatchCommand(given.arguments);
  if (!parsed.command) {
    streams.err("kromatik: " + plainName(parsed.problem, streams.textIsUtf8()) + " (see kromatik --help)\n");
    return kUsageError;
  }
  std::deque<std::string> matches;
  parsed.command->files = expandPatterns(given, parsed.command->files, *host.process, matches);
  DriverFiles files(*host.files);
  const bool version = parsed.command->action == BatchCommand::Action::kVersion;
  const int status = runBatch(*parsed.command, files, streams, batchUsage(kHelpSwitches),
                              version ? versionText(licenceFile()) : std::string());
  host.process->endAsAsked();
  return status;
}

}  // namespace

int runProgram(ProgramArguments given) {
  if (isBatchCommandLine(given.arguments)) return runScripted(given);
  Host host = makeHost();
  Services services(*host.terminal, *host.printer, *host.files, std::move(given.arguments));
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
