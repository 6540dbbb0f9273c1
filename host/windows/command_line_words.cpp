#include "host/windows/command_line_words.h"

namespace kromatik {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<CommandWord> splitCommandLine(std::wstring_view line) {
  std::vector<CommandWord> words;
  std::size_t i = 0;
  // The program's name: quotes only group, backslashes are its folders'.
  CommandWord program;
  for (bool quoted = false; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
    if (line[i] == L'"') {
      quoted = !quoted;
      program.quoted = true;
    } else {
      program.text += line[i];
    }
  }
  words.push_back(std::move(program));

  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    CommandWord word;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
      if (line[i] == L'\\') {
        std::size_t end = i;
        while (end < line.size() && line[end] == L'\\') ++end;
        const std::size_t count = end - i;
        if (end < line.size() && line[end] == L'"') {
          // 2n backslashes and a quote: n backslashes, and the quote opens
          // or closes; 2n + 1: n backslashes and the quote itself.
          word.text.append(count / 2, L'\\');
          if (count % 2 == 1) {
            word.text += L'"';
            i = end + 1;
          } else {
            i = end;
          }
        } else {
          word.text.append(count, L'\\');
          i = end;
        }
      } else if (line[i] == L'"') {
        word.quoted = true;
        if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          word.text += L'"';  // "" within quotes: one quote, still quoted
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word.text += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace kromatik
