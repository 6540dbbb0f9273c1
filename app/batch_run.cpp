#include "app/batch_run.h"

#include <algorithm>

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

// A file name as it may go to a terminal or a line of TSV: no control
// character, no tab, no line end.
std::string plain(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

std::string json(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A scheme's key as the output shows it: a letter in upper case.
std::string keyText(const ColorScheme& scheme) { return std::string(1, upperCase(scheme.key())); }

// The words for why a file was refused.
std::string reasonFor(const ServiceFailure& failure, DriverFiles& files, const std::string& path) {
  switch (failure.code()) {
    case kFileNotFound: return "no such file";
    case kPathNotFound: return "no such folder";
    case kPermissionDenied: return "locked by another program";
    case kDiskFull: return "disk full";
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
  void end() {
    if (format_ == Format::kJson) output_.out(count_ == 0 ? "[]\n" : "\n]\n");
  }

 private:
  Format format_;
  BatchOutput& output_;
  int count_ = 0;
};

void list(Format format, BatchOutput& output) {
  std::size_t width = 0;
  for (const ColorScheme& scheme : kSchemeCatalogue) width = std::max(width, scheme.displayName.size());
  Listing listing(format, output);
  for (const ColorScheme& scheme : kSchemeCatalogue) {
    const std::string key = keyText(scheme), name(scheme.displayName);
    const std::string primary = hexColour(scheme.primary), secondary = hexColour(scheme.secondary);
    listing.item(key + "  " + name + std::string(width - name.size(), ' ') + "  " + primary + "  " + secondary,
                 key + "\t" + name + "\t" + primary + "\t" + secondary,
                 "{\"key\": " + json(key) + ", \"name\": " + json(name) + ", \"primary\": " + json(primary) +
                     ", \"secondary\": " + json(secondary) + "}");
  }
  listing.end();
}

}  // namespace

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
         "FILE is a host path. --apply prints each file's colours before and after:\n"
         "'kromatik --apply=BEFORE FILE' puts them back. Exit status: 0 when every\n"
         "file was done, 1 when any failed, 2 for a usage error.\n";
}

int runBatch(const BatchCommand& command, DriverFiles& files, BatchOutput& output, std::string_view versionText) {
  switch (command.action) {
    case BatchCommand::Action::kHelp: output.out(batchUsage()); return kAllDone;
    case BatchCommand::Action::kVersion: output.out(versionText); return kAllDone;
    case BatchCommand::Action::kList: list(command.format, output); return kAllDone;
    default: break;
  }
  const bool applying = command.action == BatchCommand::Action::kApply;
  const ColourBytes wanted{storedOf(command.primary), storedOf(command.secondary)};
  int status = kAllDone;
  Listing listing(command.format, output);
  for (const std::string_view name : command.files) {
    const std::string path(name);
    try {
      const DriverFileState state = applying ? files.write(path, wanted, command.dryRun) : files.read(path);
      if (!state.colours) {
        output.err(plain(path) + ": not 96 bytes (it has " + std::to_string(state.length) + ")\n");
        status = kSomeFailed;
        continue;
      }
      const RgbTriple primary = colourOf(state.colours->primary), secondary = colourOf(state.colours->secondary);
      const std::string p = hexColour(primary), s = hexColour(secondary);
      if (!applying) {
        const ColorScheme* scheme = schemeOf(primary, secondary);
        const std::string key = scheme ? keyText(*scheme) : "", name = scheme ? std::string(scheme->displayName) : "";
        const std::string named = scheme ? key + " " + name : "-";
        listing.item(plain(path) + "  " + p + "  " + s + "  " + named,
                     plain(path) + "\t" + p + "\t" + s + "\t" + key + "\t" + name,
                     "{\"file\": " + json(path) + ", \"primary\": " + json(p) + ", \"secondary\": " + json(s) +
                         ", \"key\": " + (scheme ? json(key) : "null") + ", \"name\": " + (scheme ? json(name) : "null") + "}");
        continue;
      }
      const std::string before = p + "/" + s, after = hexColour(command.primary) + "/" + hexColour(command.secondary);
      const std::string written = command.dryRun ? "false" : "true";
      listing.item(plain(path) + "  " + before + " -> " + after + (command.dryRun ? "  (dry run: not written)" : ""),
                   plain(path) + "\t" + before + "\t" + after,
                   "{\"file\": " + json(path) + ", \"before\": " + json(before) + ", \"after\": " + json(after) +
                       ", \"written\": " + written + "}");
    } catch (const ServiceFailure& failure) {
      output.err(plain(path) + ": " + reasonFor(failure, files, path) + "\n");
      status = kSomeFailed;
    }
  }
  listing.end();
  return status;
}

}  // namespace kromatik
