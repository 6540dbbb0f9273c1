/*
 * Carries out a parsed batch command and turns what happens into an exit status. runBatch sends
 * help, version and list straight to the output and hands --show and --apply to runOnFiles, which
 * goes through the files in order. Rows pass through a Listing, which picks the text, TSV or JSON
 * form and keeps the JSON array well formed. A ServiceFailure costs one file and the loop goes on;
 * an OutputFailure ends the whole run. Colours change between the file's blue, green, red order
 * and RgbTriple in colourOf and storedOf alone.
 */
#include "app/batch_run.h"

#include <algorithm>

#include "app/batch_text.h"
#include "core/ascii.h"
#include "core/service_failure.h"

namespace kromatik {

namespace {

using Format = BatchCommand::Format;

RgbTriple colourOf(const std::array<std::uint8_t, 3>& stored) {
  return {stored[2], stored[1], stored[0]};  // stored blue, green, red
}

// The reverse of colourOf: #FF8000 is stored as 00 80 FF. The casts keep the low eight bits, which
// is the whole value for a component from 0 to 255.
std::array<std::uint8_t, 3> storedOf(const RgbTriple& colour) {
  return {static_cast<std::uint8_t>(colour.blue), static_cast<std::uint8_t>(colour.green),
          static_cast<std::uint8_t>(colour.red)};
}

bool same(const RgbTriple& a, const RgbTriple& b) { return a.packed() == b.packed(); }

// Both colours must match; one alone is no scheme. The first match in catalogue order wins, and
// the pointer leads into the constant table, so it stays good after the call. The result is null
// for colours outside the catalogue.
const ColorScheme* schemeOf(const RgbTriple& primary, const RgbTriple& secondary) {
  for (const ColorScheme& scheme : kSchemeCatalogue)
    if (same(scheme.primary, primary) && same(scheme.secondary, secondary)) return &scheme;
  return nullptr;
}

// A file's name in a JSON object: its exact bytes beside it in hex where
// it is not UTF-8, which a JSON string cannot carry.
std::string jsonFile(std::string_view path) {
  std::string field = "\"file\": " + jsonString(path);
  if (!isUtf8(path)) field += ", \"file_hex\": \"" + hexBytes(path) + "\"";
  return field;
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
    case Refusal::kUnsaid: break;
  }
  switch (failure.code()) {
    case kFileNotFound: return "no such file";
    case kPathNotFound: return "no such folder";
    case kPermissionDenied: return "locked by another program";
    case kDiskFull: return "disk full";
    case kPathFileAccess:
      // This code alone does not tell the cause, so the path is looked at again to choose the
      // words.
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
      // The separator goes out before an object and not after it, because no item knows whether
      // another will follow. The first opens the array with "[", later ones begin with a comma.
      output_.out(std::string(count_ == 0 ? "[\n  " : ",\n  ") + object);
    } else {
      output_.out((format_ == Format::kTsv ? tsv : text) + "\n");
    }
    ++count_;
  }
  // Has to be called once after the last item, or a JSON array stays open. With no items the
  // opening bracket was not written either, so the empty array goes out whole as "[]". Text and
  // TSV need no ending.
  void end() {
    if (format_ == Format::kJson) output_.out(count_ == 0 ? "[]\n" : "\n]\n");
  }

 private:
  Format format_;
  BatchOutput& output_;
  int count_ = 0;
};

// The first pass finds the longest name, the second pads to it. As width is the maximum over the
// same table, width - name.size() cannot wrap below zero; a name of 10 in a width of 14 gets 4
// spaces before the two that part the columns.
void list(Format format, BatchOutput& output) {
  std::size_t width = 0;
  for (const ColorScheme& scheme : kSchemeCatalogue) width = std::max(width, scheme.displayName.size());
  Listing listing(format, output);
  for (const ColorScheme& scheme : kSchemeCatalogue) {
    const std::string key = keyText(scheme), name(scheme.displayName);
    const std::string primary = hexColour(scheme.primary), secondary = hexColour(scheme.secondary);
    listing.item(key + "  " + name + std::string(width - name.size(), ' ') + "  " + primary + "  " + secondary,
                 key + "\t" + name + "\t" + primary + "\t" + secondary,
                 "{\"key\": " + jsonString(key) + ", \"name\": " + jsonString(name) + ", \"primary\": " + jsonString(primary) +
                     ", \"secondary\": " + jsonString(secondary) + "}");
  }
  listing.end();
}

// --show and --apply, file by file. A file's line is flushed before the
// file is written, so a log of the output names every file changed; when
// the line cannot be written, neither is the file nor any after it.
int runOnFiles(const BatchCommand& command, DriverFiles& files, BatchOutput& output) {
  const bool applying = command.action == BatchCommand::Action::kApply;
  // Set up for --show as well, but used only when applying.
  const ColourBytes wanted{storedOf(command.primary), storedOf(command.secondary)};
  const std::string after = hexColour(command.primary) + "/" + hexColour(command.secondary);
  int status = kAllDone;
  Listing listing(command.format, output);
  // The file in hand, kept outside the try so that the OutputFailure handler can still name it.
  std::string_view current;
  try {
    for (const std::string_view name : command.files) {
      // Asked only between files, so a stop request lets the file in hand finish. The listing is
      // still closed below, which leaves the JSON array complete.
      if (output.stopAsked()) break;
      current = name;
      const std::string path(name);
      try {
        // Handed to files.write, to be called with the colours found before they are replaced. It
        // reads state.colours without a test, so it relies on being called only when there are
        // colours. The flush belongs here: an OutputFailure it throws leaves through write to the
        // outer handler.
        const auto announce = [&](const DriverFileState& state) {
          const std::string before = hexColour(colourOf(state.colours->primary)) + "/" +
                                     hexColour(colourOf(state.colours->secondary));
          listing.item(plainName(path) + "  " + before + " -> " + after +
                           (command.dryRun ? "  (dry run: not written)" : ""),
                       plainName(path) + "\t" + before + "\t" + after,
                       "{" + jsonFile(path) + ", \"before\": " + jsonString(before) + ", \"after\": " +
                           jsonString(after) + ", \"written\": " + (command.dryRun ? "false" : "true") + "}");
          output.flush();
        };
        const DriverFileState state = applying ? files.write(path, wanted, command.dryRun, announce) : files.read(path);
        // No colours means the length was wrong. The file gets an error line instead of a row, the
        // status becomes a failure for good, and the loop goes on.
        if (!state.colours) {
          output.err(plainName(path) + ": not 96 bytes (it has " + std::to_string(state.length) + ")\n");
          status = kSomeFailed;
          continue;
        }
        // With --apply the row has already gone out through announce; what follows is the --show
        // row.
        if (applying) continue;
        const RgbTriple primary = colourOf(state.colours->primary), secondary = colourOf(state.colours->secondary);
        const std::string p = hexColour(primary), s = hexColour(secondary);
        const ColorScheme* scheme = schemeOf(primary, secondary);
        // Colours outside the catalogue keep the row's shape: text shows "-", TSV has two empty
        // fields so that it still has five columns, and JSON has null for key and name.
        const std::string key = scheme ? keyText(*scheme) : "", schemeName = scheme ? std::string(scheme->displayName) : "";
        const std::string named = scheme ? key + " " + schemeName : "-";
        listing.item(plainName(path) + "  " + p + "  " + s + "  " + named,
                     plainName(path) + "\t" + p + "\t" + s + "\t" + key + "\t" + schemeName,
                     "{" + jsonFile(path) + ", \"primary\": " + jsonString(p) + ", \"secondary\": " + jsonString(s) +
                         ", \"key\": " + (scheme ? jsonString(key) : "null") +
                         ", \"name\": " + (scheme ? jsonString(schemeName) : "null") + "}");
      } catch (const ServiceFailure& failure) {
        output.err(plainName(path) + ": " + reasonFor(failure, files, path) + "\n");
        status = kSomeFailed;
      }
    }
    // Cleared before the array is closed: if that last output fails, the files have been dealt
    // with and the message must not call one of them unwritten.
    current = {};
    listing.end();
    output.flush();
  } catch (const OutputFailure& failure) {
    std::string said = "kromatik: standard output: " + failure.reason + "; stopped";
    // Only a real --apply has files left unwritten to report; --show and a dry run change nothing.
    if (applying && !current.empty() && !command.dryRun)
      said += ", " + plainName(current) + " and the files after it not written";
    output.err(said + "\n");
    return kSomeFailed;
  }
  return status;
}

}  // namespace

// The advice on putting colours back works because the before column has the form #RRGGBB/#RRGGBB,
// which --apply= accepts as it stands. A change to either form has to keep them alike.
std::string batchUsage() {
  return "Usage: kromatik [FILE]\n"
         "       kromatik --list [--format=text|tsv|json]\n"
         "       kromatik --show [--format=text|tsv|json] FILE...\n"
         "       kromatik --apply=KEY|#RRGGBB[/#RRGGBB] [-n] [--format=text|tsv|json] FILE...\n"
         "Recolours TurboLane driver files (96 bytes) with one of twelve colour schemes.\n"
         "\n"
         "With no argument kromatik asks for short file names and shows a menu of\n"
         "the schemes; with a short file name it recolours that one file. '/?', '?',\n"
         "HELP, '-?', -HELP and /HELP show the usage screen.\n"
         "\n"
         "  --list              the schemes: key, name, primary and secondary colour\n"
         "  --show FILE...      each file's colours and the scheme they are, if any\n"
         "  --apply=KEY         write scheme KEY (either letter case) into each FILE\n"
         "  --apply=#RRGGBB[/#RRGGBB]\n"
         "                      write these colours (one colour sets both)\n"
         "  -n, --dry-run       say what --apply would change; change nothing\n"
         "  --format=FORMAT     text (aligned, the default), tsv or json\n"
         "  --                  the end of the options\n"
         "  -h, --help          this text\n"
         "  --version           the version and the licence\n"
         "\n"
         "FILE is a host path. --apply prints each file's colours before and after,\n"
         "each line out before its file is written: 'kromatik --apply=BEFORE FILE'\n"
         "puts them back. Exit status: 0 when every file was done, 1 when any failed\n"
         "or a line could not be written (the batch stops there), 2 for a usage\n"
         "error. SIGINT, SIGTERM and SIGHUP stop it after the file in hand.\n";
}

// --show and --apply return the status of runOnFiles, which flushes and handles its own
// OutputFailure. The other actions break out to the flush here, inside the try, so that output
// failing only at that point still gives kSomeFailed.
int runBatch(const BatchCommand& command, DriverFiles& files, BatchOutput& output, std::string_view versionText) {
  try {
    switch (command.action) {
      case BatchCommand::Action::kHelp: output.out(batchUsage()); break;
      case BatchCommand::Action::kVersion: output.out(versionText); break;
      case BatchCommand::Action::kList: list(command.format, output); break;
      default: return runOnFiles(command, files, output);
    }
    output.flush();
  } catch (const OutputFailure& failure) {
    output.err("kromatik: standard output: " + failure.reason + "\n");
    return kSomeFailed;
  }
  return kAllDone;
}

}  // namespace kromatik
