#include "services/files/folder_names.h"

#include <gtest/gtest.h>

#include <map>

namespace kromatik {

namespace {

// The short name of every visible host name of a folder, as a listing of
// everything shows them.
std::map<std::string, std::string> shortNames(const std::vector<std::string>& folder) {
  FolderNames names = FolderNames::matching("*.*");
  for (const std::string& host : folder) names.add(host, host.front() == '.');
  std::map<std::string, std::string> byHost;
  for (const NamedEntry& entry : names.selected()) byHost[entry.hostName] = entry.shortName;
  return byHost;
}

std::vector<std::string> selectedHosts(const std::vector<std::string>& folder, FolderNames names) {
  for (const std::string& host : folder) names.add(host, host.front() == '.');
  std::vector<std::string> hosts;
  for (const NamedEntry& entry : names.selected()) hosts.push_back(entry.hostName + " as " + entry.shortName);
  return hosts;
}

}  // namespace

TEST(FolderNames, AliasesOfLongHostNames) {
  const struct {
    std::vector<std::string> folder;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {{"My Long Car Two.drv", "My Long Car Name.drv", "my car.drv"},
       {{"My Long Car Name.drv", "MYLONG~1.DRV"}, {"My Long Car Two.drv", "MYLONG~2.DRV"}, {"my car.drv", "MYCAR~1.DRV"}}},
      {{"Program Files (x86)", "Program Files", "steamapps"},
       {{"Program Files", "PROGRA~1"}, {"Program Files (x86)", "PROGRA~2"}, {"steamapps", "STEAMA~1"}}},
      // Case twins: the first in byte order keeps the short name.
      {{"car.drv", "CAR.DRV", "Car.Drv"}, {{"CAR.DRV", "CAR.DRV"}, {"Car.Drv", "CAR~1.DRV"}, {"car.drv", "CAR~2.DRV"}}},
      // A whole UTF-8 sequence is one '_'; names without an extension; several dots.
      {{"caf\xc3\xa9.drv", "\xe2\x82\xac" "uro car", "README", "longername", "archive.tar.gz", "a.b.c", "x."},
       {{"caf\xc3\xa9.drv", "CAF_~1.DRV"}, {"\xe2\x82\xac" "uro car", "_UROCA~1"}, {"README", "README"},
        {"longername", "LONGER~1"}, {"archive.tar.gz", "ARCHIV~1.GZ"}, {"a.b.c", "AB~1.C"}, {"x.", "X~1"}}},
      // Refused characters become '_'; the extension is cut to three.
      {{"a+b=c.markdown", "ABCDEFGHI.DRV", "ABCDEFGH.DRV"},
       {{"a+b=c.markdown", "A_B_C~1.MAR"}, {"ABCDEFGHI.DRV", "ABCDEF~1.DRV"}, {"ABCDEFGH.DRV", "ABCDEFGH.DRV"}}},
      // A tail that a real short name holds is skipped; dot names are never
      // shown but hold their tail.
      {{"MYLONG~1.DRV", "My Long Car Name.drv", ".my long hidden.drv", "My Long Zed.drv"},
       {{"MYLONG~1.DRV", "MYLONG~1.DRV"}, {"My Long Car Name.drv", "MYLONG~3.DRV"}, {"My Long Zed.drv", "MYLONG~4.DRV"}}},
      // From the fifth name on: two characters, the hash, a tail of its own.
      {{"Race Car 1.drv", "Race Car 2.drv", "Race Car 3.drv", "Race Car 4.drv", "Race Car 5.drv", "Race Car 6.drv"},
       {{"Race Car 1.drv", "RACECA~1.DRV"}, {"Race Car 2.drv", "RACECA~2.DRV"}, {"Race Car 3.drv", "RACECA~3.DRV"},
        {"Race Car 4.drv", "RACECA~4.DRV"}, {"Race Car 5.drv", "RA" + aliasHash("Race Car 5.drv") + "~1.DRV"},
        {"Race Car 6.drv", "RA" + aliasHash("Race Car 6.drv") + "~1.DRV"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(shortNames(c.folder), c.expected) << c.folder.front();
}

// Every name a folder shows is its own, real or alias, whatever the order
// in which the host lists the folder, and each one typed back selects that
// one name.
TEST(FolderNames, NoTwoNamesOfAFolderAreShownAlike) {
  std::vector<std::string> realTails;
  for (int tail = 1; tail <= 9; ++tail) realTails.push_back("ABCDEF~" + std::to_string(tail) + ".DRV");
  std::vector<std::string> twoBuckets = {"car long 0.drv", "car long 00.drv", "car long 000.drv", "car long 0000.drv"};
  // Ten names whose hash is 0000 and ten whose hash is 0001: the tenth of
  // each needs a tail of two digits, with the stem cut to five characters.
  for (const char* number : {"73054", "135075", "140966", "143780", "235866", "265443", "285102", "318447", "551115",
                             "617427", "82137", "100068", "105828", "175565", "212981", "238070", "429119", "484399",
                             "514807", "574223"})
    twoBuckets.push_back(std::string("car long ") + number + ".drv");
  const struct {
    std::vector<std::string> folder;
    std::map<std::string, std::string> some;  // what some of the names are shown as
  } cases[] = {
      // The fifth takes the hash form CAA82F~1, which a numbered alias holds.
      {{"car long 1.drv", "car long 2.drv", "car long 3.drv", "car long 4.drv", "car long 5.drv", "caA82F x.drv"},
       {{"caA82F x.drv", "CAA82F~1.DRV"}, {"car long 5.drv", "CAA82F~2.DRV"}}},
      {twoBuckets, {{"car long 73054.drv", "CA000~10.DRV"}, {"car long 82137.drv", "CA000~11.DRV"}}},
      // Real names hold ~1 to ~9: tails go on at ~10, the stem keeps five.
      {[&] {
         auto folder = realTails;
         folder.insert(folder.end(), {"abcdefg one.drv", "abcdefg two.drv"});
         return folder;
       }(),
       {{"abcdefg one.drv", "ABCDE~10.DRV"}, {"abcdefg two.drv", "ABCDE~11.DRV"}}},
      // Several tails in a row held by real names are all skipped.
      {{"MYLONG~1.DRV", "MYLONG~2.DRV", "MYLONG~3.DRV", "My Long Car.drv"}, {{"My Long Car.drv", "MYLONG~4.DRV"}}},
  };
  for (const auto& c : cases) {
    const auto shown = shortNames(c.folder);
    for (const auto& [host, shortName] : c.some) EXPECT_EQ(shown.at(host), shortName) << host;
    std::vector<std::string> reversed(c.folder.rbegin(), c.folder.rend());
    EXPECT_EQ(shortNames(reversed), shown);
    std::map<std::string, std::string> owner;
    for (const auto& [host, shortName] : shown) {
      EXPECT_TRUE(owner.emplace(shortName, host).second) << shortName << " is shown for " << owner[shortName] << " and " << host;
      EXPECT_EQ(selectedHosts(c.folder, FolderNames::matching(shortName)),
                std::vector<std::string>{host + " as " + shortName});
      EXPECT_EQ(selectedHosts(c.folder, FolderNames::ofHostName(host)), std::vector<std::string>{host + " as " + shortName});
    }
  }
  // A pattern reaches tails of two digits as well.
  auto folder = realTails;
  folder.push_back("abcdefg one.drv");
  EXPECT_EQ(selectedHosts(folder, FolderNames::matching("ABCDE~1?.DRV")),
            std::vector<std::string>{"abcdefg one.drv as ABCDE~10.DRV"});
}

TEST(FolderNames, TheHashIsFixed) {
  EXPECT_EQ(aliasHash("Race Car 5.drv"), "36D8");
  EXPECT_EQ(aliasHash(""), "1CD9");  // FNV-1a of nothing, 811C9DC5, folded
}

// The quick look that passes most names of a folder over must agree with
// the basis it stands in for, or a name would lose its place in the numbering.
TEST(FolderNames, TheFirstStemCharacterIsTheBasisOwn) {
  for (const char* host : {"car.drv", " .x.y", "...", "", " ", ".profile", "\xc3\xa9t\xc3\xa9.txt", "+plus", "\x7f", "a.",
                           "\x01ctl", "~tilde", "  .  b", "\x80stray"})
    EXPECT_EQ(aliasBaseFirst(host), aliasBasis(host).base.front()) << host;
}

TEST(FolderNames, ANameOrAnAliasSelectsItsOneEntry) {
  const std::vector<std::string> folder = {"CAR.DRV", "car.drv", "My Long Car Name.drv", "My Long Car Two.drv",
                                           "Race Car 1.drv", "Race Car 2.drv", "Race Car 3.drv", "Race Car 4.drv",
                                           "Race Car 5.drv", ".config"};
  const std::string hashed = "RA" + aliasHash("Race Car 5.drv") + "~1.DRV";
  const struct {
    std::string wanted;
    std::vector<std::string> selected;
  } cases[] = {
      {"CAR.DRV", {"CAR.DRV as CAR.DRV"}},
      {"CAR~1.DRV", {"car.drv as CAR~1.DRV"}},
      {"MYLONG~2.DRV", {"My Long Car Two.drv as MYLONG~2.DRV"}},
      {"MYLONG~3.DRV", {}},
      {hashed, {"Race Car 5.drv as " + hashed}},
      {"CONFIG~1", {}},  // a dot name is never found
      {"MYLONG~?.DRV", {"My Long Car Name.drv as MYLONG~1.DRV", "My Long Car Two.drv as MYLONG~2.DRV"}},
  };
  for (const auto& c : cases) EXPECT_EQ(selectedHosts(folder, FolderNames::matching(c.wanted)), c.selected) << c.wanted;
  // A host name, dot names included, is presented by its own short name.
  EXPECT_EQ(selectedHosts(folder, FolderNames::ofHostName(".config")), std::vector<std::string>{".config as CONFIG~1"});
  EXPECT_EQ(selectedHosts(folder, FolderNames::ofHostName("car.drv")), std::vector<std::string>{"car.drv as CAR~1.DRV"});
  EXPECT_EQ(selectedHosts(folder, FolderNames::ofHostName("Race Car 5.drv")),
            std::vector<std::string>{"Race Car 5.drv as " + hashed});
}

// A folder that lists one name twice (NTFS written case-sensitively, then
// mounted ignoring case): the second entry's alias would open the first
// file by that name, so it selects nothing; the first keeps its name.
TEST(FolderNames, AnAliasThatCannotReachItsEntrySelectsNothing) {
  const std::vector<std::string> folder = {"car.drv", "car.drv", "other.drv"};
  EXPECT_EQ(selectedHosts(folder, FolderNames::matching("CAR~1.DRV")), std::vector<std::string>{});
  EXPECT_EQ(selectedHosts(folder, FolderNames::matching("CAR.DRV")), std::vector<std::string>{"car.drv as CAR.DRV"});
  EXPECT_EQ(selectedHosts(folder, FolderNames::matching("*.*")),
            (std::vector<std::string>{"car.drv as CAR.DRV", "other.drv as OTHER.DRV"}));
}

// Where the host gives long names short names of its own (Windows), those
// are used as they are; names without one get aliases as elsewhere.
TEST(FolderNames, TheHostsOwnShortNamesAreUsed) {
  const std::vector<FolderEntry> folder = {{"My Long Car Name.drv", false, "MY_L~GIL.DRV"},
                                           {"My Long Car Two.drv", false, ""},
                                           {"Program Files", false, "PROGRA~1"}};
  const auto select = [&](FolderNames names) {
    for (const FolderEntry& entry : folder) names.add(entry);
    std::vector<std::string> hosts;
    for (const NamedEntry& entry : names.selected()) hosts.push_back(entry.hostName + " as " + entry.shortName);
    return hosts;
  };
  EXPECT_EQ(select(FolderNames::matching("*.*")),
            (std::vector<std::string>{"My Long Car Two.drv as MYLONG~1.DRV", "My Long Car Name.drv as MY_L~GIL.DRV",
                                      "Program Files as PROGRA~1"}));
  EXPECT_EQ(select(FolderNames::matching("MY_L~GIL.DRV")),
            std::vector<std::string>{"My Long Car Name.drv as MY_L~GIL.DRV"});
  EXPECT_EQ(select(FolderNames::ofHostName("Program Files")), std::vector<std::string>{"Program Files as PROGRA~1"});
}

}  // namespace kromatik
