// Which file a unit is connected to: FILE=, FORTn, "fort.n", DEFAULTFILE=,
// device names, scratch files; and how failures of the open are reported.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "io/connect_keywords.h"
#include "io/inquire_list.h"

namespace {

using ct::Keys;

class ConnectNames : public zt::TempDirTest {};

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ConnectNames, DefaultNamesComeFromFileFortnOrTheUnitNumber) {
  struct Case {
    int unit;
    const char* fortn;  // value of FORTn, or null
    const char* file;   // FILE=, or null
    const char* created;
  } cases[] = {
      {7, nullptr, nullptr, "fort.7"},
      {123456, nullptr, nullptr, "fort.123456"},
      {8, "out.txt", nullptr, "out.txt"},
      {9, "  padded.txt  ", nullptr, "padded.txt"},
      {11, "ignored.txt", "given.txt", "given.txt"},
      {12, nullptr, "  lead and trail  ", "lead and trail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.created);
    std::string var = "FORT" + std::to_string(c.unit);
    zt::ScopedEnv env(var.c_str(), c.fortn);
    Keys k;
    if (c.file) k.text(ct::K_FILE, c.file);
    ASSERT_EQ(k.open(c.unit), 0);
    EXPECT_TRUE(zt::file_exists(file(c.created)));
    EXPECT_EQ(ct::close_unit(c.unit), 0);
    EXPECT_TRUE(zt::file_exists(file(c.created)));  // KEEP is the default
  }
}

TEST_F(ConnectNames, DefaultFileIsADirectoryPrefix) {
  ASSERT_EQ(mkdir(file("data").c_str(), 0755), 0);
  const std::string abs = file("data");
  struct Case {
    std::string defaultfile;
    const char* name;
  } cases[] = {
      {abs, "a.dat"},
      {abs + "/", "b.dat"},
      {"  " + abs + "  ", "c.dat"},
      {"data", "d.dat"},  // relative to the current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultfile);
    ASSERT_EQ(Keys().text(ct::K_DEFAULTFILE, c.defaultfile).text(ct::K_FILE, c.name).open(10), 0);
    EXPECT_EQ(ct::close_unit(10), 0);
    EXPECT_TRUE(zt::file_exists(abs + "/" + c.name));
  }
  EXPECT_EQ(list_dir(abs), (std::vector<std::string>{"a.dat", "b.dat", "c.dat", "d.dat"}));
}

TEST_F(ConnectNames, OverlongNamesAreSpecificationErrors) {
  // DEFAULTFILE= of more than 255 characters, and a joined name of more
  // than 256, fail with error 43 and create nothing.
  std::string dir255(255, 'd');
  std::string dir250(250, 'd');
  EXPECT_EQ(Keys().text(ct::K_DEFAULTFILE, dir255 + "x").text(ct::K_FILE, "a").open(10), 43);
  EXPECT_EQ(Keys().text(ct::K_DEFAULTFILE, dir250).text(ct::K_FILE, "abcdefg").open(10), 43);
  EXPECT_TRUE(list_dir(dir()).empty());
}

TEST_F(ConnectNames, DeviceNamesAreNotFiles) {
  struct Case {
    const char* name;
    bool creates;  // an ordinary file of that name appears
  } cases[] = {
      {"NUL", false},      {"nul.txt", false}, {"CON.TXT", false}, {"con", false},
      {"USER", false},     {"USER.DAT", true}, {"LPT1.TXT", true}, {"ERR.LOG", true},
      {"CONOUT$.X", true}, {"NULL", true},     {"CONSOLE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ct::open_file(20, c.name), 0);
    EXPECT_EQ(ct::close_unit(20), 0);
    EXPECT_EQ(zt::file_exists(file(c.name)), c.creates);
  }
  EXPECT_EQ(list_dir(dir()), (std::vector<std::string>{"CONOUT$.X", "CONSOLE", "ERR.LOG",
                                                       "LPT1.TXT", "NULL", "USER.DAT"}));
}

// The name of a scratch file: NAME= of INQUIRE.
std::string scratch_name(int32_t unit) {
  zt::Inquiry q;
  q.text(zt::Q_NAME, 300);
  EXPECT_EQ(q.run(unit), 0);
  return q.trimmed(zt::Q_NAME);
}

// A scratch file is made under a new name in TMPDIR, and the name is
// removed at once: the unit keeps the file (and the name) until it closes.
TEST_F(ConnectNames, ScratchFileIsMadeInTmpdirAndItsNameRemovedAtOnce) {
  const std::string tmp = file("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  zt::ScopedEnv env("TMPDIR", tmp.c_str());
  ASSERT_EQ(Keys().text(ct::K_STATUS, "SCRATCH").open(30), 0);
  const std::string name = scratch_name(30);
  ASSERT_EQ(name.substr(0, tmp.size() + 1), tmp + "/");
  const std::string n = name.substr(tmp.size() + 1);
  EXPECT_EQ(n.size(), 11u);
  EXPECT_EQ(n.substr(0, 3), "FOR");
  EXPECT_EQ(n.substr(7), ".TMP");
  EXPECT_EQ(n.find_first_not_of("0123456789abcdefABCDEF", 3), 7u);
  EXPECT_TRUE(list_dir(tmp).empty());
  // Another file that takes the name meanwhile is not the scratch file's to
  // remove.
  zt::write_file(name, "other");
  EXPECT_EQ(ct::close_unit(30), 0);
  EXPECT_EQ(zt::read_file(name), "other");
  EXPECT_TRUE(list_dir(dir()) == std::vector<std::string>{"tmp"});
}

TEST_F(ConnectNames, ScratchFilesInTheDefaultDirectoryOrTheCurrentOne) {
  ASSERT_EQ(mkdir(file("scr").c_str(), 0755), 0);
  // DEFAULTFILE= names the directory; under the compatibility option an OPEN
  // without FILE= and STATUS= is a scratch file in the current directory.
  ASSERT_EQ(Keys().text(ct::K_STATUS, "SCRATCH").text(ct::K_DEFAULTFILE, file("scr")).open(31), 0);
  EXPECT_EQ(scratch_name(31).substr(0, file("scr/FOR").size()), file("scr/FOR"));
  ASSERT_EQ(Keys().open(32, ct::kIostat | ct::kCompat), 0);
  EXPECT_EQ(scratch_name(32).substr(0, 3), "FOR");
  EXPECT_EQ(list_dir(dir()), std::vector<std::string>{"scr"});
  EXPECT_TRUE(list_dir(file("scr")).empty());
  EXPECT_EQ(ct::close_unit(31), 0);
  EXPECT_EQ(ct::close_unit(32), 0);
  EXPECT_EQ(list_dir(dir()), std::vector<std::string>{"scr"});
}

TEST_F(ConnectNames, OpenFailuresByCauseWithBothStatusChoices) {
  zt::write_file(file("exists.dat"), "x");
  ASSERT_EQ(mkdir(file("sub").c_str(), 0755), 0);
  std::string long_component(300, 'n');
  struct Case {
    const char* what;
    std::string name;
    const char* status;
    int32_t plain, compat;
  } cases[] = {
      {"missing file", "missing.dat", "OLD", 29, 602},
      {"missing directory", "nodir/x.dat", "UNKNOWN", 29, 602},
      {"file as directory", "exists.dat/x", "UNKNOWN", 29, 602},
      {"new on existing", "exists.dat", "NEW", 10, 601},
      {"directory", "sub", "OLD", 9, 600},
      {"name too long", long_component, "UNKNOWN", 43, 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys().text(ct::K_FILE, c.name).text(ct::K_STATUS, c.status).open(40), c.plain);
    EXPECT_EQ(Keys()
                  .text(ct::K_FILE, c.name)
                  .text(ct::K_STATUS, c.status)
                  .open(40, ct::kIostat | ct::kCompat),
              c.compat);
  }
  EXPECT_EQ(zt::read_file(file("exists.dat")), "x");
  EXPECT_EQ(list_dir(dir()), (std::vector<std::string>{"exists.dat", "sub"}));
}

TEST_F(ConnectNames, FailedOpenWithoutIostatNamesTheFile) {
  zt::ChildResult r = zt::run_in_child(
      [] { Keys().text(ct::K_FILE, "missing.dat").text(ct::K_STATUS, "OLD").open(41, 0); });
  EXPECT_EQ(r.exit_code, 0x1D);
  // The system's reason comes first, then the message naming the full path.
  EXPECT_EQ(r.err,
            "forrtl: No such file or directory\n"
            "forrtl: severe (29): file not found, unit 41, file " +
                file("missing.dat") + "\n");
}

TEST_F(ConnectNames, ShareModesBetweenUnits) {
  struct Case {
    const char* what;
    bool first_shared;
    const char* first_share;  // SHARE= of the first OPEN, or null
    bool second_shared;
    const char* second_action;
    int32_t second;  // result of the second OPEN
  } cases[] = {
      {"both exclusive writers", false, nullptr, false, nullptr, 30},
      {"both shared", true, nullptr, true, nullptr, 0},
      {"reader beside an exclusive writer", false, nullptr, false, "READ", 30},
      {"deny write keeps writers out", true, "DENYWR", true, nullptr, 30},
      {"deny write lets readers in", true, "DENYWR", true, "READ", 0},
      {"deny read keeps readers out", true, "DENYRD", true, "READ", 30},
      {"deny all", true, "DENYRW", true, "READ", 30},
      {"deny none", true, "DENYNONE", true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys a;
    a.text(ct::K_FILE, "shared.dat");
    if (c.first_shared) a.num(ct::K_SHARED, 1);
    if (c.first_share) a.text(ct::K_SHARE, c.first_share);
    ASSERT_EQ(a.open(50), 0);
    Keys b;
    b.text(ct::K_FILE, "shared.dat");
    if (c.second_shared) b.num(ct::K_SHARED, 1);
    if (c.second_action) b.text(ct::K_ACTION, c.second_action);
    EXPECT_EQ(b.open(51), c.second);
    EXPECT_EQ(ct::close_unit(51), 0);
    EXPECT_EQ(ct::close_unit(50), 0);
  }
}

}  // namespace
