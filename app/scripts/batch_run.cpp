#include "app/scripts/batch_run.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "app/scripts/batch_log.h"
#include "app/scripts/batch_text.h"
#include "app/scripts/json_log.h"
#include "app/scripts/name_list.h"
#include "app/scripts/restore_plan.h"
#include "app/scripts/shell_quote.h"
#include "app/scripts/text_log.h"
#include "app/scripts/tsv_log.h"
#include "app/scripts/write_group.h"
#include "core/ascii.h"
#include "core/service_failure.h"

namespace kromatik {

namespace {

using Format = BatchCommand::Format;

RgbTriple colourOf(const std::array<std::uint8_t, 3>& stored) {
  return {stored[2], stored[1], stored[0]};  // stored blue, green, red
}

std::array<std::uint8_t, 3> storedOf(const RgbTriple& colour) {
  return {static_cast<std::uint8_t>(colour.blue), static_cast<std::uint8_t>(colour.green),
          static_cast<std::uint8_t>(colour.red)};
}

bool same(const RgbTriple& a, const RgbTriple& b) { return a.packed() == b.packed(); }

const ColorScheme* schemeOf(const RgbTriple& primary, const RgbTriple& secondary) {
  for (const ColorScheme& scheme : kSchemeCatalogue)
    if (same(scheme.primary, primary) && same(scheme.secondary, secondary)) return &scheme;
  return nullptr;
}

// A scheme's key as the output shows it: a letter in upper case.
std::string keyText(const ColorScheme& scheme) { return std::string(1, upperCase(scheme.key())); }

// The words for why a file was refused: what the host said of it where it
// said anything, else what the code and a look at the path say.
std::string reasonFor(const ServiceFailure& failure, DriverFiles& files, const std::string& path) {
  switch (failure.refusal()) {
    case Refusal::kLocked: return "locked by another program";
    case Refusal::kNoPermission: return "permission denied";
    case Refusal::kReadOnlyFile: return "read-only";
    case Refusal::kReadOnlyFileSystem: return "read-only file system";
    case Refusal::kFolder: return "a folder, not a file";
    case Refusal::kNotRegularFile: return "not a regular file";
    case Refusal::kReplaced: return "replaced while it was opened";
    case Refusal::kNameTooLong: return "name too long";
    case Refusal::kTooManyOpen: return "too many open files";
    case Refusal::kUnsaid: break;
  }
  switch (failure.code()) {
    case kFileNotFound: return "no such file";
    case kPathNotFound: return "no such folder";
    case kPermissionDenied: return "locked by another program";
    case kDiskFull: return "disk full";
    case kDeviceIoError: return "input/output error";  // as the host's words say it for standard output
    case kPathFileAccess:
      switch (files.kindOf(path)) {
        case PathKind::kReadOnly: return "read-only";
        case PathKind::kFolder: return "a folder, not a file";
        default: return "not a regular file";
      }
    default: return failureText(failure.code());
  }
}

// Writes the items of one listing in the chosen format: a JSON array
// opened before the first and closed after the last.
class Listing {
 public:
  Listing(Format format, BatchOutput& output) : format_(format), output_(output) {}
  void item(const std::string& text, const std::string& tsv, const std::string& object) {
    if (format_ == Format::kJson) {
      output_.out(std::string(count_ == 0 ? "[\n  " : ",\n  ") + object);
    } else {
      output_.out((format_ == Format::kTsv ? tsv : text) + "\n");
    }
    ++count_;
  }
  // A file's line, made in the one format asked for.
  void line(const ApplyLine& line, std::size_t width, ColourDepth swatches, Charset charset) {
    item(format_ == Format::kText ? textApplyLine(line, width, swatches, charset) : std::string(),
         format_ == Format::kTsv ? tsvApplyLine(line) : std::string(),
         format_ == Format::kJson ? jsonApplyObject(line) : std::string());
  }
  void end() {
    if (format_ == Format::kJson) output_.out(count_ == 0 ? "[]\n" : "\n]\n");
  }

 private:
  Format format_;
  BatchOutput& output_;
  int count_ = 0;
};

// The colours text shows swatches in: none in TSV or JSON, nor where
// --color=never; where --color=always, whatever the output is.
ColourDepth swatchesFor(const BatchCommand& command, BatchOutput& output) {
  if (command.format != Format::kText || command.colour == BatchCommand::Colour::kNever) return ColourDepth::kNone;
  return output.outputColours(command.colour == BatchCommand::Colour::kAlways);
}

void list(const BatchCommand& command, BatchOutput& output) {
  const Format format = command.format;
  const ColourDepth swatches = swatchesFor(command, output);
  std::size_t width = 0;
  for (const ColorScheme& scheme : kSchemeCatalogue) width = std::max(width, scheme.displayName.size());
  Listing listing(format, output);
  for (const ColorScheme& scheme : kSchemeCatalogue) {
    const std::string key = keyText(scheme), name(scheme.displayName);
    const std::string primary = hexColour(scheme.primary), secondary = hexColour(scheme.secondary);
    listing.item(key + "  " + name + std::string(width - name.size(), ' ') + "  " + textColour(scheme.primary, swatches) +
                     "  " + textColour(scheme.secondary, swatches),
                 key + "\t" + name + "\t" + primary + "\t" + secondary,
                 "{\"key\": " + jsonString(key) + ", \"name\": " + jsonString(name) + ", \"primary\": " + jsonString(primary) +
                     ", \"secondary\": " + jsonString(secondary) + "}");
  }
  listing.end();
}

// How wide the text format's name column is: the longest name's
// columns, up to a limit past which a name runs into its columns.
std::size_t nameColumns(std::string_view name, Charset charset) {
  constexpr std::size_t kWidest = 40;
  return std::min(kWidest, textNameWidth(name, charset));
}

std::size_t nameWidth(const std::vector<std::string_view>& names, Charset charset) {
  std::size_t width = 0;
  for (const std::string_view name : names) width = std::max(width, nameColumns(name, charset));
  return width;
}

// Names for a person's eyes, quoted by the locale's character set.
Charset textCharset(BatchOutput& output) { return output.textIsUtf8() ? Charset::kUtf8 : Charset::kAscii; }

std::string lengthReason(const DriverFileState& state) {
  return "not 96 bytes (it has " + std::to_string(state.length) + ")";
}

ColourPair pairOf(const ColourBytes& colours) { return {colourOf(colours.primary), colourOf(colours.secondary)}; }

std::string pair(const ColourBytes& colours) { return colourPairText(pairOf(colours)); }

ColourBytes bytesOf(const ColourPair& pair) { return {storedOf(pair.primary), storedOf(pair.secondary)}; }

// --show, --apply and --restore over their files. A file's line is out
// before the file is written, and durable where standard output can keep
// it: the files of a group are held locked while their lines go out and
// are synced, then written (see WriteGroup). When the lines cannot be
// written or kept, no file of the group is written, nor any after it.
// Every failure is named on standard error, and in TSV and JSON also in
// the data.
class FileBatch {
 public:
  FileBatch(const BatchCommand& command, DriverFiles& files, BatchOutput& output)
      : command_(command), files_(files), output_(output), listing_(command.format, output),
        swatches_(swatchesFor(command, output)), charset_(textCharset(output)) {}

  // The files of a batch one at a time, nothing after the last; whether
  // the next can be had without waiting; and the text's name column, as
  // wide as it says.
  using NextName = std::function<std::optional<std::string>()>;
  using AtHand = std::function<bool()>;

  int show(std::size_t width, const NextName& next) {
    width_ = width;
    while (!output_.stopAsked()) {
      const std::optional<std::string> name = next();
      if (!name) break;
      const std::string& path = *name;
      if (!namesAFile(path)) continue;
      try {
        const DriverFileState state = files_.read(path);
        if (!state.colours) {
          failed(path, lengthReason(state));
          continue;
        }
        const RgbTriple primary = colourOf(state.colours->primary), secondary = colourOf(state.colours->secondary);
        const std::string p = hexColour(primary), s = hexColour(secondary);
        const ColorScheme* scheme = schemeOf(primary, secondary);
        const std::string key = scheme ? keyText(*scheme) : "", schemeName = scheme ? std::string(scheme->displayName) : "";
        listing_.item(textNameColumn(path, width_, charset_) + "  " + textColour(primary, swatches_) + "  " +
                          textColour(secondary, swatches_) + "  " + (scheme ? key + " " + schemeName : "-"),
                      tsvField(path) + "\t" + p + "\t" + s + "\t" + key + "\t" + schemeName + "\tok",
                      "{" + jsonFileFields(path) + ", \"primary\": " + jsonString(p) + ", \"secondary\": " + jsonString(s) +
                          ", \"key\": " + (scheme ? jsonString(key) : "null") +
                          ", \"name\": " + (scheme ? jsonString(schemeName) : "null") + "}");
      } catch (const ServiceFailure& failure) {
        failed(path, reasonFor(failure, files_, path));
      }
    }
    return end();
  }

  int apply(std::size_t width, const NextName& next, const AtHand& atHand) {
    width_ = width;
    const ColourBytes wanted{storedOf(command_.primary), storedOf(command_.secondary)};
    while (!output_.stopAsked()) {
      // A group is not kept waiting, locked, on a list still to come.
      if (!group_.empty() && !atHand()) commit();
      const std::optional<std::string> name = next();
      if (!name) break;
      const std::string& path = *name;
      if (!namesAFile(path)) continue;
      current_ = path;
      // A file named twice in a group is written after its first line is.
      if (!group_.empty() && !command_.dryRun) {
        const std::optional<FileIdentity> identity = files_.identify(path);
        if (identity && group_.holds(*identity)) commit();
      }
      std::unique_ptr<HeldDriverFile> file = hold(path);
      if (!file) continue;
      const DriverFileState& state = file->state();
      if (!state.colours) {
        failed(path, lengthReason(state));
        continue;
      }
      announce(path, *state.colours, wanted, state.identity);
      if (command_.dryRun) continue;
      group_.add(path, std::move(file), wanted);
      if (group_.full()) commit();
    }
    return end();
  }

  // As putting the lines back one by one, last line first, each from the
  // colours that line made, would: a file named twice comes back whole, a
  // line whose colours are gone is "changed since", one whose file is
  // another now is "replaced since". But each file is opened, checked and
  // written once, and its line says what it went from and to.
  int restore(const RestorePlan& plan) {
    const std::vector<RestorePlan::File> planned =
        plan.files([&](const std::string& path) { return files_.identify(path); });
    std::vector<std::string_view> names;
    for (const RestorePlan::File& file : planned) names.push_back(plan.name(file.names.front()));
    width_ = nameWidth(names, charset_);
    for (const RestorePlan::File& file : planned) {
      if (output_.stopAsked()) break;
      const std::string& path = plan.name(file.names.front());
      current_ = path;
      std::unique_ptr<HeldDriverFile> held = hold(path, [&](const std::string& reason) {
        plan.eachStep(file, [&](const RestorePlan::Step& step) { failed(step.file, reason); });
      });
      if (!held) continue;
      const DriverFileState& state = held->state();
      if (!state.colours) {
        plan.eachStep(file, [&](const RestorePlan::Step& step) { failed(step.file, lengthReason(state)); });
        continue;
      }
      // Named by a path that reached another file a moment ago.
      const bool moved = file.reached && state.identity && *file.reached != *state.identity;
      const ColourBytes now = *state.colours;
      ColourBytes colours = now;
      bool already = false;  // a line found its file as it was before it
      plan.eachStep(file, [&](const RestorePlan::Step& step) {
        const ColourBytes made = bytesOf(step.after), earlier = bytesOf(step.before);
        if (moved) return failed(step.file, "replaced while it was opened");
        if (step.identity && state.identity && *step.identity != *state.identity)
          return failed(step.file, "replaced since (it is not the file the log names), left as it is");
        if (colours == earlier) {
          already = true;  // its line went out, and its write never came: nothing to put back
          return;
        }
        if (!(colours == made))
          return failed(step.file, "changed since (now " + pair(colours) + ", not " + pair(made) + "), left as it is");
        colours = earlier;
      });
      // The file's one row: what it went from and to, or that it was
      // already as its log says it was.
      if (colours == now) {
        if (already) {
          const ApplyLine line{path, pairOf(now), pairOf(now), false, true, state.identity};
          listing_.line(line, width_, swatches_, charset_);
        }
        continue;
      }
      announce(path, now, colours, state.identity);
      if (command_.dryRun) continue;
      group_.add(path, std::move(held), colours);
      if (group_.full()) commit();
    }
    return end();
  }

  // Standard output failed: nothing more is written, and the last words
  // say which files were left.
  int stopped(const OutputFailure& failure) {
    if (failure.stopped) return kSomeFailed;  // the signal ends the process, as it says
    std::string said = "kromatik: standard output: " + failure.reason + "; stopped";
    const std::string& first = group_.empty() ? current_ : group_.firstPath();
    if (command_.action != BatchCommand::Action::kShow && !first.empty() && !command_.dryRun)
      said += ", " + shellQuoted(first, charset_) + " and the files after it not written";
    output_.err(said + "\n");
    return kSomeFailed;
  }

 private:
  // No file has an empty name: such a name is a failure of its own.
  bool namesAFile(const std::string& path) {
    if (path.empty()) failed(path, "invalid zero-length file name");  // as GNU du says it
    return !path.empty();
  }

  // The file opened for writing and locked; nothing where it was refused,
  // which refusedFor is told (by default, the file's failure). Out of
  // handles with a group held, the group is written first and the file
  // tried again.
  std::unique_ptr<HeldDriverFile> hold(const std::string& path,
                                       const std::function<void(const std::string&)>& refusedFor = {}) {
    for (bool again = !group_.empty();; again = false) {
      try {
        return files_.hold(path);
      } catch (const ServiceFailure& failure) {
        if (again && failure.refusal() == Refusal::kTooManyOpen) {
          commit();
          continue;
        }
        const std::string reason = reasonFor(failure, files_, path);
        if (refusedFor) refusedFor(reason);
        else failed(path, reason);
        return nullptr;
      }
    }
  }

  void commit() {
    group_.commit(output_, [&](const std::string& path, const ServiceFailure& failure) {
      failed(path, reasonFor(failure, files_, path));
    });
  }

  // A file's line, kept until its group is committed: out before the file is written.
  void announce(const std::string& path, const ColourBytes& before, const ColourBytes& after,
                const std::optional<FileIdentity>& identity) {
    const ApplyLine line{path, pairOf(before), pairOf(after), !command_.dryRun, false, identity};
    listing_.line(line, width_, swatches_, charset_);
  }

  void failed(const std::string& path, const std::string& reason) {
    status_ = kSomeFailed;
    output_.err("kromatik: " + shellQuoted(path, charset_) + ": " + reason + "\n");
    const int empty = command_.action == BatchCommand::Action::kShow ? 4 : 2;
    if (command_.format != Format::kText)
      listing_.item({}, tsvFailureLine(path, empty, reason), "{" + jsonFileFields(path) + ", \"error\": " + jsonString(reason) + "}");
  }

  int end() {
    commit();
    current_.clear();
    listing_.end();
    output_.flush();
    return status_;
  }

  const BatchCommand& command_;
  DriverFiles& files_;
  BatchOutput& output_;
  Listing listing_;
  ColourDepth swatches_;  // beside the colours in text
  Charset charset_;       // of the names in text and in messages
  std::size_t width_ = 0;
  std::string current_;  // the file in hand
  WriteGroup group_;
  int status_ = kAllDone;
};

// Reads the log into the plan a part at a time; false, with why, where it
// cannot be read on or a stop signal came.
bool readLog(InputStream& input, RestorePlan& plan, BatchOutput& output, std::string& why) {
  ApplyLogReader reader(plan);
  std::string chunk(65536, '\0');
  for (long n; (n = input.read(chunk.data(), chunk.size(), why)) != 0;) {
    if (n < 0) return false;
    if (output.stopAsked()) return false;  // a log that never ends, from a device that never waits
    reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  reader.end();
  return true;
}

int runOnFiles(const BatchCommand& command, DriverFiles& files, BatchOutput& output) {
  FileBatch batch(command, files, output);
  std::string why;
  // The lines are the undo log: without a place for them no file is written.
  const bool writes = command.action != BatchCommand::Action::kShow && !command.dryRun;
  if (writes && !output.outputOpen(why)) {
    output.err("kromatik: standard output: " + why + "; no file written, as its lines could not be kept\n");
    return kSomeFailed;
  }
  const std::string_view from = command.action == BatchCommand::Action::kRestore ? command.restoreLog
                                                                                  : command.filesFrom.value_or("");
  const Charset charset = textCharset(output);
  const std::string aboutFrom = "kromatik: " + shellQuoted(from, charset) + ": ";  // what is said of the list or log
  std::unique_ptr<InputStream> input;
  if (!from.empty() && !(input = output.openInput(from, why))) {
    output.err(aboutFrom + why + "\n");
    return kSomeFailed;
  }
  const auto readFailed = [&](const std::string& reason) {
    if (!output.stopAsked()) output.err(aboutFrom + reason + "\n");
    return kSomeFailed;
  };
  try {
    if (command.action == BatchCommand::Action::kRestore) {
      std::size_t refused = 0;
      RestorePlan plan([&](std::size_t line, const std::string& why) {
        ++refused;
        output.err(aboutFrom + "line " + std::to_string(line) + ": " + why + "; nothing done for it\n");
      });
      if (!readLog(*input, plan, output, why)) return readFailed(why);
      if (plan.changes() == 0) {
        if (refused == 0) output.err(aboutFrom + "no line of --apply in it\n");
        return kSomeFailed;
      }
      const int status = batch.restore(plan);
      return refused == 0 ? status : kSomeFailed;
    }
    const auto run = [&](std::size_t width, const FileBatch::NextName& next, const FileBatch::AtHand& atHand) {
      return command.action == BatchCommand::Action::kShow ? batch.show(width, next) : batch.apply(width, next, atHand);
    };
    if (!input) {
      std::size_t at = 0;
      return run(nameWidth(command.files, charset), [&]() -> std::optional<std::string> {
        if (at == command.files.size()) return std::nullopt;
        return std::string(command.files[at++]);
      }, [] { return true; });
    }
    // A list is taken as it comes: its text column is as wide as the names
    // read ahead need.
    NameList names(*input);
    std::size_t width = 0;
    names.eachNameAhead([&](std::string_view name) { width = std::max(width, nameColumns(name, charset)); });
    const int status = run(width, [&] { return names.next(); }, [&] { return names.nameAtHand(); });
    return names.failure().empty() ? status : readFailed(names.failure());
  } catch (const OutputFailure& failure) {
    return batch.stopped(failure);
  }
}

}  // namespace

std::string batchUsage(std::string_view helpSwitches) {
  return "Usage: kromatik [FILE]\n"
         "       kromatik --list [--format=text|tsv|json]\n"
         "       kromatik --show [--format=text|tsv|json] FILE...\n"
         "       kromatik --apply=KEY|#RRGGBB[/#RRGGBB] [-n] [--format=text|tsv|json] FILE...\n"
         "       kromatik --restore=LOG [-n] [--format=text|tsv|json]\n"
         "Recolours TurboLane driver files (96 bytes) with one of twelve colour schemes.\n"
         "\n"
         "With no argument kromatik asks for short file names and shows a menu of\n"
         "the schemes; with a short file name it recolours that one file.\n" +
         std::string(helpSwitches) +
         " show the usage screen.\n"
         "\n"
         "  --list              the schemes: key, name, primary and secondary colour\n"
         "  --show FILE...      each file's colours and the scheme they are, if any\n"
         "  --apply=KEY         write scheme KEY (either letter case) into each FILE\n"
         "  --apply=#RRGGBB[/#RRGGBB]\n"
         "                      write these colours (one colour sets both)\n"
         "  --restore=LOG       put back what the --apply that wrote LOG changed\n"
         "                      (its standard output, any format; - for standard input)\n"
         "  -n, --dry-run       say what --apply or --restore would change; change nothing\n"
         "  --format=FORMAT     text (aligned, the default), tsv or json\n"
         "  --files0-from=F     the FILEs from F, NUL-separated (- for standard input)\n"
         "  --color[=WHEN]      swatches beside the colours in text: auto (on a terminal,\n"
         "                      the default), always (alone, as --color) or never\n"
         "  --                  the end of the options\n"
         "  -h, --help          this text\n"
         "  --version           the version and the licence\n"
         "\n"
         "Options may stand anywhere, take their value after '=' or a blank, and may\n"
         "be shortened while they stay unambiguous; their names are in lower case.\n"
         "FILE is a host path. --apply prints each file's colours before and after,\n"
         "and the file's identity, each line out before its file is written (and,\n"
         "into a file, synced to the disk first: a pipe keeps nothing through a\n"
         "power cut): keep it in a file to undo the run. --restore refuses a file\n"
         "replaced since, and reads logs end to end and JSON Lines too.\n"
         "Every format gives names back exactly: text quotes a name as ls does\n"
         "in its shell-escape style, TSV escapes a field (\\t \\n \\r \\\\ \\xHH).\n"
         "--restore names each line it cannot read and restores the others.\n"
         "Exit status: 0 when every file was done, 1 when any failed, a line could\n"
         "not be written (the batch stops there) or a log line was not understood,\n"
         "2 for a usage error. SIGINT, SIGTERM and SIGHUP stop it after the file in\n"
         "hand, or at once while it waits for input or for a reader.\n";
}

int runBatch(const BatchCommand& command, DriverFiles& files, BatchOutput& output, std::string_view usageText,
             std::string_view versionText) {
  try {
    switch (command.action) {
      case BatchCommand::Action::kHelp: output.out(usageText); break;
      case BatchCommand::Action::kVersion: output.out(versionText); break;
      case BatchCommand::Action::kList: list(command, output); break;
      default: return runOnFiles(command, files, output);
    }
    output.flush();
  } catch (const OutputFailure& failure) {
    if (!failure.stopped) output.err("kromatik: standard output: " + failure.reason + "\n");
    return kSomeFailed;
  }
  return kAllDone;
}

}  // namespace kromatik
