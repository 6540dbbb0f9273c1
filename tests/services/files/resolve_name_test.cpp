/*
 * Checks names in two directions: what the program types is resolved to a full upper-case path,
 * and what the host holds is given an 8.3 name or hidden. resolveName looks up drives and current
 * directories in a FakeDrives, then either returns a ResolvedName, whose path and pattern flag are
 * compared, or throws a ServiceFailure, whose code is compared. shortNameOf and matchesPattern
 * work on the names alone and need no drives.
 */
#include "services/files/resolve_name.h"

#include <gtest/gtest.h>

#include "core/service_failure.h"
#include "tests/fake_drives.h"

namespace kromatik {

TEST(ResolveName, ResolvedPaths) {
  const struct {
    const char* name;
    const char* path;
    bool pattern;
  } cases[] = {
      {"car.drv", "C:\\HOME\\ANN\\CAR.DRV", false},
      {"", "C:\\HOME\\ANN\\", false},
      {"c:", "C:\\HOME\\ANN\\", false},
      {"d:x", "D:\\X", false},
      {"\\games\\Car.Drv", "C:\\GAMES\\CAR.DRV", false},
      {"/games/car.drv", "C:\\GAMES\\CAR.DRV", false},
      {"..\\bob\\.\\a.b", "C:\\HOME\\BOB\\A.B", false},
      {"..\\..", "C:\\", false},
      {"sub\\", "C:\\HOME\\ANN\\SUB\\", false},
      {"abcdefghijk", "C:\\HOME\\ANN\\ABCDEFGH.IJK", false},   // dot after the 8th character
      {"abcdefghijkl", "C:\\HOME\\ANN\\ABCDEFGH.IJK", false},  // extension cut to three
      {"name.extension", "C:\\HOME\\ANN\\NAME.EXT", false},
      {"*.drv", "C:\\HOME\\ANN\\*.DRV", true},
      {"c?r.*", "C:\\HOME\\ANN\\C?R.*", true},
      {"*\\car.drv", "C:\\HOME\\ANN\\*\\CAR.DRV", false},  // only the last component makes a pattern
      {"\xe9t\xe9.drv", "C:\\HOME\\ANN\\\xe9T\xe9.DRV", false},  // only a to z change case
      {"car .drv ", "C:\\HOME\\ANN\\CAR.DRV", false},  // blanks that end a field are its padding
      {"car.dr ", "C:\\HOME\\ANN\\CAR.DR", false},
      {"car.dr x", "C:\\HOME\\ANN\\CAR.DR", false},  // the blank is one of the three kept
      {"c ar.d v", "C:\\HOME\\ANN\\C AR.D V", false},
      {"  \\ .drv", "C:\\HOME\\ANN\\  \\ .DRV", false},  // a field of blanks alone stays
  };
  // The expected paths rest on its current directories: \HOME\ANN on C, the default drive, and the
  // root on D. So a bare car.drv lands under ANN, while d:x gives D:\X.
  const FakeDrives drives;
  for (const auto& c : cases) {
    const ResolvedName resolved = resolveName(c.name, drives);
    EXPECT_EQ(resolved.path(), c.path) << c.name;
    EXPECT_EQ(resolved.pattern, c.pattern) << c.name;
  }
}

// From \HOME\ANN two ".." reach the root, so a third has nowhere to go and fails. A base over 8
// characters is split only when no dot follows: abcdefghijk resolves, abcdefghij.drv does not.
TEST(ResolveName, Failures) {
  const struct {
    // The escape case is written as two literals because \x takes in every hex digit after it, and
    // b is one.
    std::string name;
    std::uint16_t code;
  } cases[] = {
      {"a.b.c", kBadFileName},          {"abcdefghij.drv", kBadFileName}, {".hidden", kBadFileName},
      {"..\\..\\..", kBadFileName},     {"a+b", kBadFileName},            {"a,b", kBadFileName},
      {"a;b", kBadFileName},            {"c:y:z", kBadFileName},          {"a<b", kBadFileName},
      {"a>b", kBadFileName},            {"a=b", kBadFileName},            {"a[b]", kBadFileName},
      {"a|b", kBadFileName},            {"a\"b", kBadFileName},           {std::string("a\x1b" "b"), kBadFileName},
      {"q:car.drv", kDeviceUnavailable}, {"1:car.drv", kDeviceUnavailable},
  };
  const FakeDrives drives;
  for (const auto& c : cases) {
    try {
      resolveName(c.name, drives);
      // Records the failure without leaving the test, so the remaining names are still tried.
      ADD_FAILURE() << c.name << " resolved";
    } catch (const ServiceFailure& failure) {
      EXPECT_EQ(failure.code(), c.code) << c.name;
    }
  }
}

TEST(ResolveName, ThePathLimitIs129Characters) {
  const FakeDrives drives;
  std::string name = "d:";
  for (int i = 0; i < 14; ++i) name += "\\ABCDEFGH";  // D:\ and 14 components: 128 characters
  // The closing backslash counts towards the limit: 128 + 1 = 129.
  EXPECT_EQ(resolveName(name + "\\", drives).path().size(), 129u);
  EXPECT_THROW(resolveName(name + "\\A", drives), ServiceFailure);
  // Too long on the way, though ".." would bring it back to 129.
  EXPECT_THROW(resolveName(name + "\\ABCDEFGH\\..\\", drives), ServiceFailure);
}

// Names that do not fit are hidden, not cut: resolveName shortens name.extension to NAME.EXT, but
// ext.long gets no short name at all.
TEST(ShortNames, WhichHostNamesTheProgramSees) {
  EXPECT_EQ(shortNameOf("car.drv"), "CAR.DRV");
  EXPECT_EQ(shortNameOf("README"), "README");
  EXPECT_EQ(shortNameOf("ABCDEFGH.DRV"), "ABCDEFGH.DRV");  // a base of 8 is the edge
  for (const char* hidden : {".profile", "ABCDEFGHI.DRV", "toolongname.drv", "a.b.c", "my file", "ext.long", "x.", "caf\xc3\xa9",
                             "a\x1b" "b", "a,b", "a*b"})
    EXPECT_FALSE(shortNameOf(hidden).has_value()) << hidden;
}

// A question mark also matches past the end of a short field, so CA?.DRV takes CA.DRV. A pattern
// without an extension matches only names without one: * takes README but not CAR.DRV.
TEST(ShortNames, PatternsMatchByTheirFields) {
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"CAR.DRV", "*.*", true},  {"CAR.DRV", "*.DRV", true}, {"CAR.DRV", "C?R.DRV", true},
      {"CAR.DRV", "CAR.DRV", true}, {"CAR.DRV", "CA.DRV", false}, {"CAR.DRV", "*", false},
      {"README", "*", true},     {"CA.DRV", "CA?.DRV", true}, {"CAR.DRV", "C*.D*", true},
      {".", "*.*", true},        {"..", "*.*", true},      {"CAR.DR", "CAR.DRV", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

}  // namespace kromatik
