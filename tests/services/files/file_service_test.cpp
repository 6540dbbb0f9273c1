#include "services/files/file_service.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/fake_terminal.h"
#include "tests/file_test_helpers.h"
#include "tests/memory_file_system.h"

namespace kromatik {

namespace {

// The file service on the disk in memory, its listing on redirected output.
struct FileServiceOnDisk {
  MemoryFileSystem disk_;
  FakeTerminal terminal_{true, false};
  FakePrinter printer_;
  Console console_{terminal_, printer_};
  OpenFileTable table_;
  FileService files_{disk_, console_, table_};
};

class FileServiceTest : public testing::Test, protected FileServiceOnDisk {
 protected:
  void makeFile(const std::string& name, std::size_t size, char fill = 0) { disk_.add(name, MemoryFileSystem::Kind::kFile, std::string(size, fill)); }
  void makeFolder(const std::string& name) { disk_.add(name, MemoryFileSystem::Kind::kFolder); }
  std::string contents(const std::string& name) { return disk_.bytes(name); }
  std::string output() {
    console_.flush();
    return std::exchange(terminal_.stream, "");
  }
};

}  // namespace

TEST_F(FileServiceTest, FourEntriesALineThenAnEmptyLineAndTheFreeSpace) {
  for (const char* name : {"d.drv", "B.DRV", "a.drv", "C.drv"}) makeFile(name, 96);
  files_.findFiles("*.drv");
  EXPECT_EQ(withoutFreeFigure(output()),
            "C:\\\r\n"
            "A       .DRV      B       .DRV      C       .DRV      D       .DRV      \r\n"
            "\r\n"
            " N Bytes free\r\n");
}

TEST_F(FileServiceTest, SubdirectoryListingShowsDotEntriesAndDirectories) {
  makeFolder("Games");
  makeFolder("Games/Old");
  makeFile("Games/car.drv", 96);
  makeFile("Games/.hidden", 1);
  makeFile("Games/muchtoolongname.drv", 1);
  files_.findFiles("games\\");
  EXPECT_EQ(withoutFreeFigure(output()),
            "C:\\\r\n"
            "        .   <DIR>         ..  <DIR> CAR     .DRV      MUCHTO~1.DRV      \r\n"
            "OLD         <DIR> \r\n"
            " N Bytes free\r\n");
}

TEST_F(FileServiceTest, FailuresAndWhatTheyLeaveWritten) {
  makeFile("only.txt", 1);
  EXPECT_EQ(failureOf([&] { files_.findFiles("nodir\\car.drv"); }), kFileNotFound);
  EXPECT_EQ(output(), "C:\\\r\n");  // the header stays
  EXPECT_EQ(failureOf([&] { files_.findFiles("missing.drv"); }), kFileNotFound);
  EXPECT_EQ(output(), "C:\\\r\n");
  EXPECT_EQ(failureOf([&] { files_.findFiles("q:car.drv"); }), kDeviceUnavailable);
  EXPECT_EQ(failureOf([&] { files_.findFiles("a.b.c"); }), kBadFileName);
  EXPECT_EQ(failureOf([&] { files_.findFiles("abcdefghi.jk"); }), kBadFileName);
  EXPECT_EQ(output(), "");  // nothing written for a name that does not resolve
}

TEST_F(FileServiceTest, OpenRefusals) {
  makeFile("car.drv", 96);
  makeFile("locked.drv", 96);
  disk_.add("OTHER.DRV", MemoryFileSystem::Kind::kOther);  // a FIFO, say
  disk_.add("LOCKED2.DRV").readOnly = true;
  makeFolder("games");
  const struct {
    const char* name;
    int number;
    std::uint16_t code;
  } cases[] = {
      {"", 1, kBadFileNameOrNumber},       {"*.drv", 1, kBadFileName},    {"c?r.drv", 1, kBadFileName},
      {"car.drv", 0, kBadFileNameOrNumber}, {"car.drv", 256, kBadFileNameOrNumber},
      {"nodir\\car.drv", 1, kPathNotFound}, {"games", 1, kPathFileAccess},
      {"q:car.drv", 1, kDeviceUnavailable}, {"a.b.c", 1, kBadFileName},
      {"locked2.drv", 1, kPathFileAccess}, {"other.drv", 1, kPathFileAccess},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf([&] { files_.openBinary(c.name, c.number); }), c.code) << c.name;
  EXPECT_TRUE(table_.empty());
  files_.openBinary("car.drv", 1);
  EXPECT_EQ(failureOf([&] { files_.openBinary("car.drv", 1); }), kFileAlreadyOpen);
}

TEST_F(FileServiceTest, LetterCaseAndShortFormsFindTheSameFile) {
  makeFile("Car.Drv", 96);
  makeFile("ABCDEFGH.IJK", 5);
  files_.openBinary("cAR.dRV", 1);
  EXPECT_EQ(files_.fileLength(1), 96);
  files_.openBinary("abcdefghijkl", 2);  // split after the 8th, the 12th dropped
  EXPECT_EQ(files_.fileLength(2), 5);
  EXPECT_EQ(table_.find(2)->resolvedPath, "C:\\ABCDEFGH.IJK");
}

TEST_F(FileServiceTest, BlanksAreFieldPaddingAndNothingElseIsCreated) {
  makeFile("CAR.DRV", 96);
  files_.findFiles("car .drv");
  EXPECT_EQ(withoutFreeFigure(output()), "C:\\\r\nCAR     .DRV      \r\n N Bytes free\r\n");
  files_.openBinary("car .drv", 1);  // what the listing showed is what opens
  EXPECT_EQ(files_.fileLength(1), 96);
  files_.openBinary("new .drv ", 2);  // a new file has the canonical name
  // A blank inside a field makes no short name, nor does an alias: nothing
  // is created for them.
  EXPECT_EQ(failureOf([&] { files_.openBinary("c ar.drv", 3); }), kPathFileAccess);
  EXPECT_EQ(failureOf([&] { files_.openBinary("car~1.drv", 3); }), kPathFileAccess);
  EXPECT_EQ(disk_.namesIn(""), (std::vector<std::string>{"CAR.DRV", "NEW.DRV"}));
}

TEST_F(FileServiceTest, OpenCreatesAMissingFile) {
  files_.openBinary("new.drv", 3);
  EXPECT_EQ(files_.fileLength(3), 0);
  EXPECT_TRUE(disk_.exists("NEW.DRV"));
}

TEST_F(FileServiceTest, PutByteChangesExactlyItsByte) {
  makeFile("car.drv", 96, 'x');
  files_.openBinary("car.drv", 1);
  EXPECT_EQ(failureOf([&] { files_.putByte(9, 0, "a"); }), kBadRecordNumber);  // before the number is looked up
  EXPECT_EQ(failureOf([&] { files_.putByte(9, 1, "a"); }), kBadFileNameOrNumber);
  EXPECT_EQ(failureOf([&] { files_.fileLength(9); }), kBadFileNameOrNumber);
  files_.putByte(1, 75, "");
  EXPECT_EQ(contents("car.drv"), std::string(96, 'x'));
  files_.putByte(1, 75, std::string(1, '\xbe'));
  std::string expected(96, 'x');
  expected[74] = '\xbe';
  EXPECT_EQ(contents("car.drv"), expected);  // reached the file at once, nothing buffered
  EXPECT_EQ(files_.fileLength(1), 96);
  files_.putByte(1, 100, "z");  // beyond the end lengthens the file
  EXPECT_EQ(files_.fileLength(1), 100);
}

TEST_F(FileServiceTest, AShortWriteIsDiskFull) {
  makeFile("car.drv", 96);
  disk_.storeAtMost = 0;
  files_.openBinary("car.drv", 1);
  EXPECT_EQ(failureOf([&] { files_.putByte(1, 75, "x"); }), kDiskFull);
}

// Long names are seen through their aliases, and looking a name up reads
// its folder once: the search and the open after it share that read.
TEST_F(FileServiceTest, AliasesFindLongNamesAndOneReadServesSearchAndOpen) {
  makeFolder("Program Files (x86)");
  makeFile("Program Files (x86)/My Long Car Name.drv", 96, 'm');
  makeFile("Program Files (x86)/My Long Car Two.drv", 95);
  disk_.current = {"Program Files (x86)"};
  files_.findFiles("*.*");
  EXPECT_EQ(withoutFreeFigure(output()),
            "C:\\PROGRA~1\r\n        .   <DIR>         ..  <DIR> MYLONG~1.DRV      MYLONG~2.DRV      \r\n\r\n"
            " N Bytes free\r\n");
  const int readsBefore = disk_.reads;
  files_.findFiles("mylong~1.drv");
  files_.openBinary("mylong~1.drv", 1);
  EXPECT_EQ(disk_.reads - readsBefore, 2) << "the root for the working directory's alias, then the folder once";
  EXPECT_EQ(files_.fileLength(1), 96);
  EXPECT_EQ(table_.find(1)->resolvedPath, "C:\\PROGRA~1\\MYLONG~1.DRV");
  EXPECT_EQ(failureOf([&] { files_.findFiles("..\\progra~1\\mylong~3.drv"); }), kFileNotFound);
}

// The working directory is named by its folders' short names. A folder in
// capitals keeps its name with no read of the folder above it, however
// large; one in other letters keeps it unless a case twin before it in
// byte order holds it, which for a name of few letters is asked for by
// each spelling, not by reading the folder.
TEST(FileServiceNames, TheWorkingDirectoryIsNamedAsItsFoldersAreListed) {
  const struct {
    const char* what;
    std::vector<std::string> folders;  // in the root
    std::string current;
    std::string header;
    int reads;           // folders read by a search of "*.*"
    std::string other;   // an entry in the root that is neither file nor folder (a dangling link)
    std::size_t rootEntries = 0;  // the root filled up to this many entries with plain files
    std::vector<std::pair<std::string, std::string>> hostAliases = {};  // folder, the alias its host gives it
  } cases[] = {
      {"in capitals", {"GAMES", "Games", "games"}, "GAMES", "C:\\GAMES", 1, ""},
      {"in small letters, alone", {"games", "other"}, "games", "C:\\GAMES", 1, ""},
      {"in small letters, a twin before it", {"games", "Games"}, "games", "C:\\GAMES~1", 2, ""},
      {"a twin before it that is no file nor folder", {"games"}, "games", "C:\\GAMES~1", 2, "gAmes"},
      {"a twin after it", {"Games", "games"}, "Games", "C:\\GAMES", 1, ""},
      // With more, the folder is read for twins alone, and a second time to
      // work its aliases out only where one is there.
      {"more letters than are asked for one by one", {"mygames1", "MyGames1"}, "mygames1", "C:\\MYGAME~1", 3, ""},
      {"more letters, alone", {"mygames1"}, "mygames1", "C:\\MYGAMES1", 2, ""},
      {"more letters, a twin after it", {"MyGames1", "mygames1"}, "MyGames1", "C:\\MYGAMES1", 2, ""},
      {"more letters, a name of other length", {"mygames1", "MyGames12", "MyGames"}, "mygames1", "C:\\MYGAMES1", 2, ""},
      {"more letters, the name another's host alias", {"mygames1", "Another"}, "mygames1", "C:\\MYGAME~1", 3, "", 0,
       {{"Another", "MYGAMES1"}}},
      {"more letters, a host alias of its own", {"mygames1"}, "mygames1", "C:\\MYGAM~1X", 3, "", 0,
       {{"mygames1", "MYGAM~1X"}}},
      // In a folder larger than the questions it would take, each spelling
      // is asked for (2 to the 7th letters, 8 names a question).
      {"more letters in a large folder, alone", {"mygames1"}, "mygames1", "C:\\MYGAMES1", 1, "", 1024},
      {"more letters in a large folder, a twin before it", {"mygames1", "MyGames1"}, "mygames1", "C:\\MYGAME~1", 2,
       "", 1024},
      {"more letters in a folder not quite so large", {"mygames1"}, "mygames1", "C:\\MYGAMES1", 2, "", 1000},
      {"a long name", {"My Games"}, "My Games", "C:\\MYGAME~1", 2, ""},
  };
  for (const auto& c : cases) {
    FileServiceOnDisk at;
    for (const std::string& folder : c.folders) at.disk_.add(folder, MemoryFileSystem::Kind::kFolder);
    for (std::size_t i = c.folders.size(); i < c.rootEntries; ++i)
      at.disk_.add("F" + std::to_string(i) + ".DAT", MemoryFileSystem::Kind::kFile);
    if (!c.other.empty()) at.disk_.add(c.other, MemoryFileSystem::Kind::kOther);
    for (const auto& [folder, alias] : c.hostAliases) at.disk_.node(folder).hostAlias = alias;
    at.disk_.current = {c.current};
    at.files_.findFiles("*.*");  // "." and ".." at least
    at.console_.flush();
    EXPECT_EQ(at.disk_.reads, c.reads) << c.what;
    EXPECT_EQ(at.terminal_.stream.substr(0, c.header.size() + 2), c.header + "\r\n") << c.what;
  }
}

// The open after a search reuses what the search read; an entry deleted in
// between is looked up again, and the create rule still decides.
TEST_F(FileServiceTest, AnEntryGoneSinceTheSearchIsNeverCreatedUnderItsHostName) {
  makeFile("My Long Car Name.drv", 96);
  makeFile("car.drv", 96);
  files_.findFiles("MYLONG~1.DRV");
  disk_.remove("My Long Car Name.drv");
  EXPECT_EQ(failureOf([&] { files_.openBinary("MYLONG~1.DRV", 1); }), kPathFileAccess);
  EXPECT_FALSE(disk_.exists("My Long Car Name.drv"));
  files_.findFiles("CAR.DRV");
  disk_.remove("car.drv");
  files_.openBinary("CAR.DRV", 1);
  EXPECT_EQ(disk_.namesIn(""), std::vector<std::string>{"CAR.DRV"});
  output();
}

// Paths through the file service itself: ".." to a sibling folder, and a
// folder the host hides, named by its alias.
TEST_F(FileServiceTest, PathsReachSiblingAndHiddenFolders) {
  makeFolder("GAMES");
  makeFolder("GAMES/A");
  makeFolder("GAMES/B");
  makeFile("GAMES/B/car.drv", 96);
  makeFolder(".local");
  makeFolder(".local/share");
  makeFile(".local/share/car.drv", 95);
  disk_.current = {"GAMES", "A"};
  files_.findFiles("..\\b\\*.drv");
  EXPECT_EQ(withoutFreeFigure(output()), "C:\\GAMES\\A\r\nCAR     .DRV      \r\n N Bytes free\r\n");
  files_.openBinary("..\\b\\car.drv", 1);
  EXPECT_EQ(files_.fileLength(1), 96);
  table_.closeAll();
  files_.findFiles("\\local~1\\share\\car.drv");
  EXPECT_EQ(withoutFreeFigure(output()), "C:\\GAMES\\A\r\nCAR     .DRV      \r\n N Bytes free\r\n");
  files_.openBinary("\\local~1\\share\\car.drv", 1);
  EXPECT_EQ(files_.fileLength(1), 95);
  // A search still lists no hidden name.
  EXPECT_EQ(failureOf([&] { files_.findFiles("\\local~1"); }), kFileNotFound);
  output();
}

// A folder that may not be written is listed without its <DIR> mark.
TEST_F(FileServiceTest, AFolderWithoutWritePermissionShowsNoDirMark) {
  disk_.add("RO", MemoryFileSystem::Kind::kFolder).readOnly = true;
  makeFolder("RW");
  files_.findFiles("*.*");
  EXPECT_EQ(withoutFreeFigure(output()), "C:\\\r\nRO                RW          <DIR> \r\n N Bytes free\r\n");
}

TEST_F(FileServiceTest, AfterCloseAllTheNumberOpensAgain) {
  makeFile("car.drv", 96);
  files_.openBinary("car.drv", 1);
  table_.closeAll();
  EXPECT_TRUE(table_.empty());
  files_.openBinary("car.drv", 1);
  EXPECT_EQ(files_.fileLength(1), 96);
}

}  // namespace kromatik
