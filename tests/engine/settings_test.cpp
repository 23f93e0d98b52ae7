// Settings: typed values with defaults, atomic flush, and what bad files turn into.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <map>
#include <pugixml.hpp>

#include "engine/FileUtils.h"
#include "engine/Settings.h"
#include "service_test_support.h"

namespace {

using engine::FileUtils;
using engine::Settings;
using twinday_test::readBytes;
using twinday_test::TempDir;
using twinday_test::TraceRecorder;
using twinday_test::writeBytes;

// Settings is a process-wide singleton, so these tests share one object and keep apart only by
// pointing it at a file in a fresh folder. TearDown runs before the members are destroyed, so the
// settings have let go of the file by the time the folder goes.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { settings.setFilePath(file); }
  void TearDown() override {
    // The switch sits in the FileUtils singleton and outlives a test. If an ASSERT ends a test
    // while it is on, this line keeps the writes of later tests from failing too.
    FileUtils::getInstance().setWriteFailureForTesting(false);
    settings.setFilePath("");  // forget everything, so the exit handler writes nothing
  }
  // Starts over from what is on disk, as a new run would.
  void reopen() { settings.setFilePath(file); }

  Settings& settings = Settings::getInstance();
  TempDir dir;
  // Members are initialised in the order they are declared, so this must stay below dir, which it
  // is built from.
  const std::string file = dir / "settings.xml";
  TraceRecorder trace;
};

TEST_F(SettingsTest, MissingFileGivesDefaultsSilently) {
  EXPECT_TRUE(settings.load());
  // The default is handed back, not stored: after this read gives 0, the next read of the same key
  // still gets its own default of 7.
  EXPECT_EQ(settings.getIntegerForKey("IsFirstAttttttt"), 0);
  EXPECT_EQ(settings.getIntegerForKey("IsFirstAttttttt", 7), 7);
  EXPECT_FALSE(settings.getBoolForKey("SoundOn"));
  EXPECT_TRUE(settings.getBoolForKey("SoundOn", true));
  EXPECT_TRUE(trace.logs().empty()) << trace.logsText();
  EXPECT_TRUE(settings.flush());
  EXPECT_TRUE(dir.list().empty()) << "nothing to save, nothing written";
}

TEST_F(SettingsTest, ValuesSurviveAFlushAndANewRun) {
  // The values sit on the edges: both ends of int, a stored zero that must not look like a missing
  // key, and a key whose quotes, ampersand and angle brackets have to be escaped in XML and come
  // back unchanged.
  const std::map<std::string, int> integers = {
      {"IsFirstAttttttt", 1}, {"zero", 0}, {"negative", -42},
      {"max", INT_MAX},       {"min", INT_MIN}, {"key with <xml> & \"quotes\"", 5}};
  const std::map<std::string, bool> bools = {{"SoundOn", true}, {"Off", false}};
  for (const auto& [key, value] : integers) settings.setIntegerForKey(key, value);
  for (const auto& [key, value] : bools) settings.setBoolForKey(key, value);
  EXPECT_TRUE(dir.list().empty()) << "writes stay in memory until flush";
  EXPECT_TRUE(settings.hasUnsavedChanges());
  ASSERT_TRUE(settings.flush());
  EXPECT_FALSE(settings.hasUnsavedChanges());

  reopen();
  // The defaults differ from each stored value, so a lost entry cannot pass unseen: 99 is not in
  // the list, and "Off", stored as false, is read with the default true.
  for (const auto& [key, value] : integers) EXPECT_EQ(settings.getIntegerForKey(key, 99), value) << key;
  for (const auto& [key, value] : bools) EXPECT_EQ(settings.getBoolForKey(key, !value), value) << key;
  EXPECT_TRUE(trace.logs().empty()) << trace.logsText();

  // Parses the file with pugixml directly, so the version on disk is checked without relying on
  // Settings to read back its own output.
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(file.c_str()));
  EXPECT_EQ(document.child("settings").attribute("version").as_int(), Settings::kFormatVersion);
}

TEST_F(SettingsTest, ALaterSetReplacesTheValueAndItsType) {
  settings.setIntegerForKey("k", 3);
  settings.setIntegerForKey("k", 4);
  EXPECT_EQ(settings.getIntegerForKey("k"), 4);
  // The key changes from integer to boolean here. After reopen() it is read without a default,
  // which would give false, so true can only come from the boolean entry in the file.
  settings.setBoolForKey("k", true);
  ASSERT_TRUE(settings.flush());
  reopen();
  EXPECT_TRUE(settings.getBoolForKey("k"));
}

TEST_F(SettingsTest, ReadingWithTheOtherTypeGivesTheDefaultAndLogsOnce) {
  settings.setIntegerForKey("count", 3);
  settings.setBoolForKey("flag", true);
  // Read with both defaults, to show that the answer follows the default and is not the stored 3
  // converted to true.
  EXPECT_TRUE(settings.getBoolForKey("count", true));
  EXPECT_FALSE(settings.getBoolForKey("count", false));
  EXPECT_EQ(settings.getIntegerForKey("flag", -1), -1);
  // Three mismatched reads give two lines: both reads of "count" share one, and "flag" gets its
  // own.
  EXPECT_EQ(trace.logs().size(), 2u) << trace.logsText();
}

TEST_F(SettingsTest, EverySetIsTracedWithATypedValue) {
  settings.setIntegerForKey("IsFirstAttttttt", 1);
  settings.setBoolForKey("SoundOn", true);
  // Repeats the value already held. It is still expected in the trace, which is why SoundOn
  // appears twice below.
  settings.setBoolForKey("SoundOn", true);
  // JSON keeps numbers and booleans apart, so the number 1 and true do not compare equal. An
  // integer traced as a boolean, or the other way round, fails the comparison.
  const std::vector<nlohmann::json> expected = {
      {{"kind", "setting"}, {"key", "IsFirstAttttttt"}, {"value", 1}},
      {{"kind", "setting"}, {"key", "SoundOn"}, {"value", true}},
      {{"kind", "setting"}, {"key", "SoundOn"}, {"value", true}},
  };
  EXPECT_EQ(trace.ofKind("setting"), expected);
}

// ---- Bad files ------------------------------------------------------------------

struct BadFileCase {
  // Becomes the last part of the test's name, so GoogleTest needs it unique within the table and
  // made of letters and digits.
  const char* name;
  // A std::string and not a C string, because the content may hold NUL bytes.
  std::string content;
  std::map<std::string, int> keptIntegers;  // what can still be read
};

// GoogleTest finds this through the argument's namespace and prints the case's name in messages.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

const std::string kHeader = "<?xml version=\"1.0\"?>\n";
// Built from kHeader, and used in turn by kBadFiles. Globals of one file are initialised from top
// to bottom, so the three must stay in this order.
const std::string kGood =
    kHeader + "<settings version=\"1\">\n  <int key=\"a\" value=\"3\"/>\n"
              "  <bool key=\"SoundOn\" value=\"true\"/>\n</settings>\n";

// Garbage gives its length, 12, because the constructor would otherwise stop at the first NUL. The
// first truncated case cuts 12 characters into the boolean entry, after <bool key="S, so the
// integer before it is whole and must be kept. The last case is well formed and gets over the
// limit by padding with kMaxFileBytes spaces, so its size alone is the reason to refuse it.
const BadFileCase kBadFiles[] = {
    {"Empty", "", {}},
    {"Garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12), {}},
    {"PlainText", "IsFirstAttttttt=1\nSoundOn=true\n", {}},
    {"TruncatedAfterTheFirstEntry", kGood.substr(0, kGood.find("<bool") + 12), {{"a", 3}}},
    {"TruncatedInTheHeader", kGood.substr(0, 10), {}},
    {"WrongRoot", kHeader + "<config version=\"1\"><int key=\"a\" value=\"3\"/></config>", {}},
    {"NoVersion", "<settings><int key=\"a\" value=\"3\"/></settings>", {{"a", 3}}},
    {"VersionNotANumber", "<settings version=\"one\"><int key=\"a\" value=\"3\"/></settings>", {{"a", 3}}},
    {"VersionZero", "<settings version=\"0\"><int key=\"a\" value=\"3\"/></settings>", {{"a", 3}}},
    {"IntegerWithJunk",
     "<settings version=\"1\"><int key=\"a\" value=\"12x\"/><int key=\"b\" value=\"2\"/></settings>",
     {{"b", 2}}},
    {"IntegerTooLarge",
     "<settings version=\"1\"><int key=\"a\" value=\"99999999999\"/><int key=\"b\" value=\"2\"/></settings>",
     {{"b", 2}}},
    {"BoolNotTrueOrFalse",
     "<settings version=\"1\"><bool key=\"SoundOn\" value=\"yes\"/><int key=\"b\" value=\"2\"/></settings>",
     {{"b", 2}}},
    {"EntryWithoutKey", "<settings version=\"1\"><int value=\"1\"/><int key=\"b\" value=\"2\"/></settings>",
     {{"b", 2}}},
    {"UnknownKindInOurVersion",
     "<settings version=\"1\"><string key=\"s\" value=\"x\"/><int key=\"b\" value=\"2\"/></settings>",
     {{"b", 2}}},
    // Valid, but more than a settings file can sensibly hold: not read at all.
    {"LargerThanASettingsFileCanBe",
     kHeader + "<settings version=\"1\"><int key=\"a\" value=\"3\"/>" +
         std::string(engine::Settings::kMaxFileBytes, ' ') + "</settings>\n",
     {}},
};

class BadSettingsFileTest : public SettingsTest,
                            public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadSettingsFileTest, GivesDefaultsOneLogLineAndKeepsTheFileAside) {
  const BadFileCase& c = GetParam();
  writeBytes(file, c.content);

  // False even when some entries could be kept: the result tells whether the whole file was good,
  // not whether anything was read.
  EXPECT_FALSE(settings.load());
  ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
  EXPECT_NE(trace.logs()[0].find(file), std::string::npos) << trace.logs()[0];
  for (const char* key : {"a", "b"}) {
    auto kept = c.keptIntegers.find(key);
    // -1 stands for "not kept". For IntegerWithJunk the map holds only b, so a must give -1 and b
    // must give 2.
    EXPECT_EQ(settings.getIntegerForKey(key, -1), kept == c.keptIntegers.end() ? -1 : kept->second)
        << key;
  }
  EXPECT_FALSE(settings.getBoolForKey("SoundOn")) << "unreadable entries read as defaults";
  EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.xml.corrupt"});
  EXPECT_EQ(readBytes(file + ".corrupt"), c.content) << "the evidence is kept byte for byte";
  // The old file has been moved aside, so kept values now exist only in memory and count as
  // unsaved. Where nothing was kept there is nothing to write.
  EXPECT_EQ(settings.hasUnsavedChanges(), !c.keptIntegers.empty())
      << "what was saved from the old file is written back by the next flush";

  ASSERT_TRUE(settings.flush());
  EXPECT_EQ(readBytes(file + ".corrupt"), c.content) << "a flush does not touch the evidence";
  // Drops the line logged by the first load, so the check at the end sees only what the rewritten
  // file causes.
  trace.clear();
  reopen();
  for (const auto& [key, value] : c.keptIntegers) EXPECT_EQ(settings.getIntegerForKey(key), value);
  // Also gives the cases that kept nothing a value to save, so each case ends with a file that was
  // really written and read again.
  settings.setIntegerForKey("IsFirstAttttttt", 1);
  ASSERT_TRUE(settings.flush());
  reopen();
  EXPECT_EQ(settings.getIntegerForKey("IsFirstAttttttt"), 1);
  EXPECT_TRUE(trace.logs().empty()) << "the rewritten file is clean:\n" << trace.logsText();
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettingsFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& test) { return std::string(test.param.name); });

// A file that cannot be read at all may still hold good values: it is left where it is
// and never written over, while the game plays with the defaults. Root reads any file
// whatever its mode, so the missing read permission is tested in a child process that
// has given up root for "nobody"; a folder or a FIFO in its place is unreadable for root
// too.
struct UnreadableCase {
  const char* name;
  std::function<void(const std::string& file)> make;
  const char* reason;  // in the log line
  bool asAnotherUser;  // the check runs as "nobody" when we are root
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

// The subfolder keeps the folder from being empty, so a plain remove could not clear it away.
// Opening a FIFO for reading normally waits for a writer, so a load that opened it like a file
// could hang here.
const UnreadableCase kUnreadable[] = {
    {"NoReadPermission",
     [](const std::string& file) {
       // SoundOn is false in the file, while check() reads it with the default true. Getting true
       // therefore shows that nothing was taken from the file.
       writeBytes(file, "<settings version=\"1\"><bool key=\"SoundOn\" value=\"false\"/></settings>");
       // Mode 0200 leaves the owner the right to write but not to read, so a file left untouched
       // is not explained by a lack of write permission.
       chmod(file.c_str(), 0200);
     },
     "Permission denied", true},
    {"AFolderInItsPlace", [](const std::string& file) { std::filesystem::create_directories(file + "/keep"); },
     "Is a directory", false},
    {"AFifoInItsPlace", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "not a regular file",
     false},
};

class UnreadableSettingsTest : public SettingsTest, public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  // What is at the settings path, to compare before and after.
  std::string whatIsThere() {
    // lstat looks at the path itself and does not follow a link. The inode number reveals a file
    // replaced by renaming another over it, which an equal size would hide.
    struct stat st;
    if (lstat(file.c_str(), &st) != 0) return "nothing";
    std::string kind = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino);
    return S_ISREG(st.st_mode) ? kind + " " + std::to_string(st.st_size) : kind;
  }
  // Runs either in the test process or in the forked child, so it reports only through
  // GoogleTest's own failure state. A failed ASSERT here leaves this function, not the calling
  // test.
  void check(const UnreadableCase& c) {
    const std::string before = whatIsThere();
    EXPECT_FALSE(settings.load());
    ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
    // The closing bracket is left out of the search, so a reason only has to match the start of
    // the text in brackets.
    EXPECT_NE(trace.logs()[0].find("cannot be read (" + std::string(c.reason)), std::string::npos) << trace.logs()[0];
    EXPECT_TRUE(settings.getBoolForKey("SoundOn", true)) << "the defaults";
    settings.setIntegerForKey("IsFirstAttttttt", 1);
    settings.setBoolForKey("SoundOn", true);
    EXPECT_FALSE(settings.flush());
    EXPECT_FALSE(settings.flush());
    // One line from load() and one from the first flush. The second flush fails as well but must
    // add nothing.
    EXPECT_EQ(trace.logs().size(), 2u) << "one line says it is not saved:\n" << trace.logsText();
    EXPECT_EQ(whatIsThere(), before) << "left where it is, untouched";
    EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.xml"});
  }
};

TEST_P(UnreadableSettingsTest, IsLeftAloneAndTheGamePlaysWithTheDefaults) {
  const UnreadableCase& c = GetParam();
  c.make(file);
  // Only the permission case run as root needs the child process; the others are checked right
  // here.
  if (!c.asAnotherUser || geteuid() != 0) {
    if (c.asAnotherUser && access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "this user can read it anyway";
    check(c);
    return;
  }
  constexpr uid_t kNobody = 65534;
  // Only root may give files away, so both changes of owner come before the fork. As owner of the
  // folder and the file, the child is stopped by the missing read bit alone.
  ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    bool dropped = setgid(kNobody) == 0 && setuid(kNobody) == 0;
    if (dropped) check(c);
    // _exit does not flush stdio, so failure messages still in the buffer would be lost without
    // this.
    std::fflush(stdout);
    // Failures recorded in the child stay in its copy of memory, so the exit code carries them
    // over: 0 for passed, 1 for a failed check, 3 when the user could not be changed.
    _exit(!dropped ? 3 : ::testing::Test::HasFailure() ? 1 : 0);  // no exit handlers in the copy
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code to read, so it must fail here first.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks as nobody failed (above)";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableSettingsTest, ::testing::ValuesIn(kUnreadable),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SettingsTest, EarlierEvidenceIsNotOverwritten) {
  writeBytes(file, "first bad file");
  settings.load();
  // The first load moved the file aside, so this creates a new settings.xml. Its own move finds
  // .corrupt taken and must go to .corrupt.2.
  writeBytes(file, "second bad file");
  settings.load();
  EXPECT_EQ(readBytes(file + ".corrupt"), "first bad file");
  EXPECT_EQ(readBytes(file + ".corrupt.2"), "second bad file");
  EXPECT_EQ(trace.logs().size(), 2u) << trace.logsText();
}

TEST_F(SettingsTest, NewerFileKeepsWhatWeDoNotKnowAndItsVersion) {
  // Version 7 stands for a later format, with an attribute, a kind of entry and a nested element
  // that are unknown here. The integer "many" would count as bad in version 1, but in this file it
  // must survive as it is.
  const std::string newer =
      kHeader +
      "<settings version=\"7\" profile=\"kid\">\n"
      "  <int key=\"IsFirstAttttttt\" value=\"1\"/>\n"
      "  <bool key=\"SoundOn\" value=\"false\"/>\n"
      "  <float key=\"volume\" value=\"0.5\"/>\n"
      "  <int key=\"later\" value=\"many\"/>\n"
      "  <history><entry day=\"2\"/></history>\n"
      "</settings>\n";
  writeBytes(file, newer);
  EXPECT_TRUE(settings.load());
  ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
  EXPECT_NE(trace.logs()[0].find("version 7"), std::string::npos) << trace.logs()[0];
  EXPECT_EQ(settings.getIntegerForKey("IsFirstAttttttt"), 1);
  // Read with the default true, so false must have come from the file.
  EXPECT_FALSE(settings.getBoolForKey("SoundOn", true));

  settings.setBoolForKey("SoundOn", true);
  settings.setIntegerForKey("added", 9);
  ASSERT_TRUE(settings.flush());
  EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.xml"}) << "not moved aside";

  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(file.c_str()));
  pugi::xml_node root = document.child("settings");
  EXPECT_STREQ(root.attribute("version").value(), "7") << "never downgraded";
  EXPECT_STREQ(root.attribute("profile").value(), "kid");
  EXPECT_STREQ(root.find_child_by_attribute("float", "key", "volume").attribute("value").value(), "0.5");
  EXPECT_STREQ(root.find_child_by_attribute("int", "key", "later").attribute("value").value(), "many");
  EXPECT_TRUE(root.child("history").child("entry"));
  EXPECT_STREQ(root.find_child_by_attribute("bool", "key", "SoundOn").attribute("value").value(), "true");
  EXPECT_STREQ(root.find_child_by_attribute("int", "key", "added").attribute("value").value(), "9");
  // The new entry "added" is an integer too, so it must not be placed ahead of the one that was
  // first in the file.
  EXPECT_STREQ(root.first_element_by_path("int").attribute("key").value(), "IsFirstAttttttt")
      << "entries keep their place";
}

// ---- Failed flushes -------------------------------------------------------------

TEST_F(SettingsTest, FailedFlushKeepsTheOldFileWholeAndTheValuesInMemory) {
  settings.setIntegerForKey("IsFirstAttttttt", 1);
  settings.setBoolForKey("SoundOn", true);
  ASSERT_TRUE(settings.flush());
  const std::string before = readBytes(file);

  settings.setBoolForKey("SoundOn", false);
  // From here on writes fail, while the file still holds true and memory holds false. The checks
  // below tell the two apart.
  FileUtils::getInstance().setWriteFailureForTesting(true);
  trace.clear();
  EXPECT_FALSE(settings.flush());
  EXPECT_FALSE(trace.logs().empty());
  EXPECT_EQ(readBytes(file), before);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.xml"}) << "no temporary file left";
  EXPECT_FALSE(settings.getBoolForKey("SoundOn", true)) << "the new value is still in memory";
  EXPECT_TRUE(settings.hasUnsavedChanges());

  FileUtils::getInstance().setWriteFailureForTesting(false);
  // Nothing is set in between, so this can only succeed in saving the new value if the failed
  // flush left the change pending.
  EXPECT_TRUE(settings.flush()) << "the next flush tries again";
  reopen();
  EXPECT_FALSE(settings.getBoolForKey("SoundOn", true));
  EXPECT_EQ(settings.getIntegerForKey("IsFirstAttttttt"), 1);
}

TEST_F(SettingsTest, UnwritableFolderFailsTheFlushUntilItIsThere) {
  struct Case {
    const char* name;
    std::string folder;
    std::function<void(const std::string&)> repair;
  };
  writeBytes(dir / "blocker", "a file where a folder should be");
  const Case cases[] = {
      {"folder missing", dir / "later",
       [](const std::string& folder) { std::filesystem::create_directories(folder); }},
      {"a file in the way", dir / "blocker",
       [](const std::string& folder) {
         // The blocker is a regular file, and a folder of that name cannot be created until it is
         // gone.
         std::filesystem::remove(folder);
         std::filesystem::create_directories(folder);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.folder + "/settings.xml";
    // Also drops the values of the case before, so each case starts with nothing set.
    settings.setFilePath(path);
    settings.setIntegerForKey("IsFirstAttttttt", 1);
    trace.clear();
    EXPECT_FALSE(settings.flush());
    EXPECT_FALSE(trace.logs().empty());
    EXPECT_EQ(settings.getIntegerForKey("IsFirstAttttttt"), 1);

    c.repair(c.folder);
    EXPECT_TRUE(settings.flush());
    // Naming the same path again forgets the values in memory, so the read below proves that the
    // repaired folder received the file.
    settings.setFilePath(path);
    EXPECT_EQ(settings.getIntegerForKey("IsFirstAttttttt"), 1);
  }
}

TEST_F(SettingsTest, ManyFlushesNeverLeaveATemporaryFile) {
  for (int i = 0; i < 20; ++i) {
    // A new value each round gives each flush something to write. The last of the twenty is 19,
    // which is read back below.
    settings.setIntegerForKey("n", i);
    ASSERT_TRUE(settings.flush());
  }
  EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.xml"});
  reopen();
  EXPECT_EQ(settings.getIntegerForKey("n"), 19);
}

TEST_F(SettingsTest, DefaultFileLivesInTheWritableDirectory) {
  FileUtils::getInstance().setWritablePath(dir / "data");
  // An empty path stands for the default file, settings.xml in the writable directory set just
  // above.
  settings.setFilePath("");
  EXPECT_EQ(settings.getFilePath(), dir / "data/settings.xml");
  // FileUtils is shared by the whole process. Put back before TearDown, which sets the empty path
  // again and would otherwise name a file in this test's folder.
  FileUtils::getInstance().setWritablePath("");
}

}  // namespace
