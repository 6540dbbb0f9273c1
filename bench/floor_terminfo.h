/* What a floor does to be right in every terminal, as the program must
   before its first screen: finds $TERM's compiled terminfo entry along the
   program's search path ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then
   /etc/terminfo, /lib/terminfo, /usr/share/terminfo; each folder by the
   name's first letter, then by its hex code), reads it whole and takes the
   capabilities the program uses: bce, colors, civis, cnorm, smkx, rmkx,
   ich, dch, the editing and function keys, and the extended Ss and Cs.
   Plain C, no library. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct floor_entry {
  int bce, colors, ss, cs;
  const char* strings[32]; /* the string capabilities below, in order */
};

/* Their places in an entry's table of strings: civis, cnorm, rmkx, smkx,
   ich, dch, then the keys (ich1 dch1 home end ppage npage up down left
   right btab f1 to f12). */
static const int floor_string_index[] = {13, 16, 88, 89, 108, 105, 77, 59, 76, 164, 82, 81, 87, 61, 79, 83, 148,
                                         66, 68, 69, 70, 71, 72, 73, 74, 75, 67, 216, 217};
enum { floor_strings = sizeof floor_string_index / sizeof floor_string_index[0] };

static unsigned char floor_entry_bytes[32768];

static int floor_short(const unsigned char* at) { return (short)(at[0] | at[1] << 8); }

static long floor_read_file(const char* folder, const char* term) {
  char path[4096];
  if (folder == NULL || *folder == '\0') return -1;
  for (int hex = 0; hex < 2; ++hex) {
    if (hex)
      snprintf(path, sizeof path, "%s/%02x/%s", folder, (unsigned char)term[0], term);
    else
      snprintf(path, sizeof path, "%s/%c/%s", folder, term[0], term);
    const int fd = open(path, O_RDONLY);
    if (fd < 0) continue;
    long length = 0;
    for (ssize_t n; (n = read(fd, floor_entry_bytes + length, sizeof floor_entry_bytes - (size_t)length)) > 0;)
      length += n;
    close(fd);
    return length;
  }
  return -1;
}

/* The entry's length, or -1 where there is none. */
static long floor_find_entry(const char* term) {
  long length = floor_read_file(getenv("TERMINFO"), term);
  if (length < 0 && getenv("HOME") != NULL) {
    char home[4096];
    snprintf(home, sizeof home, "%s/.terminfo", getenv("HOME"));
    length = floor_read_file(home, term);
  }
  const char* dirs = getenv("TERMINFO_DIRS");
  if (length < 0 && dirs != NULL) {
    char list[4096];
    snprintf(list, sizeof list, "%s", dirs);
    for (char* folder = strtok(list, ":"); length < 0 && folder != NULL; folder = strtok(NULL, ":"))
      length = floor_read_file(folder, term);
  }
  static const char* const system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  for (int i = 0; length < 0 && i < 3; ++i) length = floor_read_file(system[i], term);
  return length;
}

/* 0 where the entry was found and read, -1 otherwise. */
static int floor_read_terminfo(struct floor_entry* entry) {
  const char* term = getenv("TERM");
  memset(entry, 0, sizeof *entry);
  if (term == NULL || *term == '\0' || strchr(term, '/') != NULL) return -1;
  const long length = floor_find_entry(term);
  const unsigned char* e = floor_entry_bytes;
  if (length < 12) return -1;
  const int magic = floor_short(e), wide = magic == 01036;
  if (magic != 0432 && !wide) return -1;
  const int names = floor_short(e + 2), bools = floor_short(e + 4), nums = floor_short(e + 6),
            strs = floor_short(e + 8), table = floor_short(e + 10);
  long at = 12 + names;
  entry->bce = bools > 28 && e[at + 28] == 1;
  at += bools;
  at += at & 1;
  const long numbers = at;
  at += (long)nums * (wide ? 4 : 2);
  const long offsets = at, strings = offsets + 2L * strs;
  if (strings + table > length) return -1;
  if (nums > 13) {
    const unsigned char* n = e + numbers + 13 * (wide ? 4 : 2);
    entry->colors = wide ? (int)(n[0] | n[1] << 8 | n[2] << 16 | (unsigned)n[3] << 24) : floor_short(n);
  }
  for (int i = 0; i < floor_strings; ++i) {
    const int index = floor_string_index[i];
    const int offset = index < strs ? floor_short(e + offsets + 2 * index) : -1;
    entry->strings[i] = offset >= 0 && offset < table ? (const char*)e + strings + offset : NULL;
  }
  /* The extended part: its booleans, numbers and strings, then the names
     of all three after the strings' texts. */
  at = strings + table;
  at += at & 1;
  if (at + 10 > length) return 0;
  const int xbools = floor_short(e + at), xnums = floor_short(e + at + 2), xstrs = floor_short(e + at + 4);
  at += 10 + xbools;
  at += at & 1;
  at += (long)xnums * (wide ? 4 : 2);
  const long xoffsets = at, xnames = xoffsets + 2L * xstrs, xtable = xnames + 2L * (xbools + xnums + xstrs);
  if (xtable > length) return 0;
  long namesStart = xtable;
  for (int i = 0; i < xstrs; ++i) {
    const int offset = floor_short(e + xoffsets + 2 * i);
    if (offset >= 0 && xtable + offset < length) {
      const long end = xtable + offset + (long)strnlen((const char*)e + xtable + offset, (size_t)(length - xtable - offset)) + 1;
      if (end > namesStart) namesStart = end;
    }
  }
  for (int i = 0; i < xstrs; ++i) {
    const int value = floor_short(e + xoffsets + 2 * i), name = floor_short(e + xnames + 2 * (xbools + xnums + i));
    if (value < 0 || name < 0 || namesStart + name >= length) continue;
    const char* text = (const char*)e + namesStart + name;
    if (strcmp(text, "Ss") == 0) entry->ss = 1;
    if (strcmp(text, "Cs") == 0) entry->cs = 1;
  }
  return 0;
}

volatile long floor_sink;

/* Keeps what was read as the program keeps it (its keys and strings
   copied), so that no compiler can leave the reading out. */
static void floor_keep_entry(int found, const struct floor_entry* entry) {
  static char kept[4096];
  size_t at = 0;
  if (found != 0) return;
  for (int i = 0; i < floor_strings; ++i)
    if (entry->strings[i] != NULL) {
      const size_t n = strnlen(entry->strings[i], 64);
      if (at + n + 1 > sizeof kept) break;
      memcpy(kept + at, entry->strings[i], n + 1);
      at += n + 1;
    }
  floor_sink = (long)at + entry->bce + entry->colors + entry->ss + entry->cs + kept[0];
}
