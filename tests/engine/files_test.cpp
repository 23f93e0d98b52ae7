// FileUtils: search path, writable directory, whole-file reads and atomic writes.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>

#include "engine/FileUtils.h"
#include "service_test_support.h"

namespace {

using engine::FileUtils;
using twinday_test::readBytes;
using twinday_test::TempDir;
using twinday_test::TraceRecorder;
using twinday_test::writeBytes;

// The FileUtils singleton outlives each test, so SetUp points it at this test's own temporary
// folder and TearDown clears the paths and the injected failure again. Tests judge a call in two
// places: the files under dir and the log lines gathered by trace.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order is the priority: a name present in both folders must come from override. SetUp
    // creates neither folder; a test that needs one puts files into it.
    files.setSearchPaths({dir / "override", dir / "built"});
  }
  void TearDown() override {
    files.setSearchPaths({});
    files.setWritablePath("");
    // The switch lives in the singleton, so a test that stops at a failed ASSERT before turning it
    // off would otherwise make the writes of later tests fail too.
    files.setWriteFailureForTesting(false);
  }
  FileUtils& files = FileUtils::getInstance();
  TempDir dir;
  TraceRecorder trace;
};

// ---- Search path ----------------------------------------------------------------

struct LookupCase {
  const char* name;
  std::vector<std::string> overrideFiles;  // created in the override folder
  std::vector<std::string> builtFiles;     // created in the built-assets folder
  std::vector<std::string> overrideDirs;   // folders (not files) in the override folder
  // Joined to expectedFolder to form the expected path, so a found file must come back spelled
  // exactly as it was asked for.
  std::string asked;
  std::string expectedFolder;  // "override", "built" or "" (not found / refused)
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages; without it the struct would be dumped as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// Most refused names would lead to a real place if they were simply joined to a folder. From
// override, "../built/a.png" reaches the existing built/a.png, and "x/../../built/a.png" does too
// because x/keep makes the folder x. An empty answer therefore shows that the name itself was
// refused, not that nothing was there.
const LookupCase kLookupCases[] = {
    {"OverrideWinsOverBuilt", {"a.png"}, {"a.png"}, {}, "a.png", "override"},
    {"FallsBackToBuilt", {"b.png"}, {"a.png"}, {}, "a.png", "built"},
    {"SubfolderName", {}, {"sounds/click.mp3"}, {}, "sounds/click.mp3", "built"},
    {"NameWithSpace", {}, {"sound 2.mp3"}, {}, "sound 2.mp3", "built"},
    {"DotDotInsideANameIsFine", {}, {"..a.png"}, {}, "..a.png", "built"},
    {"AFolderIsNotAFile", {}, {"a.png"}, {"a.png"}, "a.png", "built"},
    {"MissingEverywhere", {"b.png"}, {"c.png"}, {}, "a.png", ""},
    {"CaseMatters", {}, {"A.png"}, {}, "a.png", ""},
    {"AbsoluteNameRefused", {}, {"a.png"}, {}, "/etc/passwd", ""},
    {"ParentComponentRefused", {}, {"a.png"}, {}, "../built/a.png", ""},
    {"InnerParentComponentRefused", {"x/keep"}, {"a.png"}, {}, "x/../../built/a.png", ""},
    {"TrailingParentComponentRefused", {"x/keep"}, {}, {}, "x/..", ""},
    {"EmptyNameRefused", {}, {"a.png"}, {}, "", ""},
};

class SearchPathTest : public FileUtilsTest,
                       public ::testing::WithParamInterface<LookupCase> {};

// Fills the two folders from the row, then asks for the same name twice, so that both the answer
// and the once-only logging are put to the test.
TEST_P(SearchPathTest, FindsTheFirstFolderHoldingTheFileOrLogsOnce) {
  const LookupCase& c = GetParam();
  for (const auto& f : c.overrideFiles) writeBytes(dir / ("override/" + f), "o");
  for (const auto& f : c.builtFiles) writeBytes(dir / ("built/" + f), "b");
  // A folder carrying the asked name sits in the first search folder; the lookup has to pass over
  // it and go on to the file in built.
  for (const auto& d : c.overrideDirs) std::filesystem::create_directories(dir / ("override/" + d));

  // With "a.png" and "built" this is dir/built/a.png. A row without a folder expects an empty
  // string, not a path.
  std::string expected = c.expectedFolder.empty() ? "" : dir / (c.expectedFolder + "/" + c.asked);
  EXPECT_EQ(files.fullPathForFilename(c.asked), expected);
  EXPECT_EQ(files.fullPathForFilename(c.asked), expected) << "second lookup";
  // Two failed lookups must leave one line, and two successful ones none.
  EXPECT_EQ(trace.logs().size(), expected.empty() ? 1u : 0u)
      << "a failed name is logged once, however often it is asked for:\n" << trace.logsText();
}

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SearchPathTest, ::testing::ValuesIn(kLookupCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(FileUtilsTest, EachMissingNameIsLoggedOnceUntilTheSearchPathChanges) {
  files.fullPathForFilename("one.png");
  files.fullPathForFilename("two.png");
  files.fullPathForFilename("one.png");
  // An ASSERT, because the next lines index the first two entries. Three lookups gave two lines,
  // as the repeat of one.png is silent.
  ASSERT_EQ(trace.logs().size(), 2u) << trace.logsText();
  EXPECT_NE(trace.logs()[0].find("one.png"), std::string::npos);
  EXPECT_NE(trace.logs()[1].find("two.png"), std::string::npos);

  // The new folder holds nothing either, so one.png fails again; changing the search path must
  // forget which names were already reported.
  files.setSearchPaths({dir / "elsewhere"});
  files.fullPathForFilename("one.png");
  EXPECT_EQ(trace.logs().size(), 3u) << "a new search path reports again:\n" << trace.logsText();
}

TEST_F(FileUtilsTest, SearchFoldersGetATrailingSlashAndEmptyOnesAreSkipped) {
  // Three spellings go in: empty, with a slash and without one. The empty entry has to vanish,
  // since adding a slash to it would turn the file system root into a search folder.
  files.setSearchPaths({"", dir / "built/", dir / "override"});
  EXPECT_EQ(files.getSearchPaths(),
            (std::vector<std::string>{dir / "built/", dir / "override/"}));
}

// ---- Writable directory ---------------------------------------------------------

TEST_F(FileUtilsTest, WritablePathIsCreatedOnDemandAndEndsWithASlash) {
  // Both data and data/twinday are missing, so the folder has to be made together with its parent.
  files.setWritablePath(dir / "data/twinday");
  EXPECT_FALSE(FileUtils::isDirectoryExist(dir / "data/twinday")) << "created on demand only";
  // This call is what creates the folder, so the check that it does not exist yet has to stand
  // before it.
  EXPECT_EQ(files.getWritablePath(), dir / "data/twinday/");
  EXPECT_TRUE(FileUtils::isDirectoryExist(dir / "data/twinday"));
  EXPECT_TRUE(files.isWritablePathUsable());
  EXPECT_TRUE(trace.logs().empty()) << trace.logsText();
}

TEST_F(FileUtilsTest, WritablePathThatCannotBeCreatedIsReportedOnce) {
  // A regular file in the middle of the path makes creation fail for every user, root included,
  // which permission bits would not do.
  writeBytes(dir / "blocker", "a file where a folder should be");
  files.setWritablePath(dir / "blocker/twinday");
  EXPECT_FALSE(files.isWritablePathUsable());
  // The path is returned even though it cannot be used, so a caller has to ask
  // isWritablePathUsable to learn whether writing there can work.
  EXPECT_EQ(files.getWritablePath(), dir / "blocker/twinday/");
  EXPECT_FALSE(files.isWritablePathUsable());
  // Three calls ran into the same failure, and only one of them may log it.
  ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
  EXPECT_NE(trace.logs()[0].find("blocker/twinday"), std::string::npos) << trace.logs()[0];
}

struct DefaultPathCase {
  const char* name;
  const char* xdgDataHome;  // nullptr: unset; "@" stands for the temp folder
  // Takes the same "@" prefix as xdgDataHome, because both values go through setOrUnset.
  const char* home;
  std::string expectedUnderTemp;  // expected path relative to the temp folder
};

void PrintTo(const DefaultPathCase& c, std::ostream* os) { *os << c.name; }

// An absolute XDG_DATA_HOME wins and gets "twinday/" added, with no doubled slash if it already
// ends in one. Unset, empty and relative values all fall back to .local/share under HOME.
const DefaultPathCase kDefaultPathCases[] = {
    {"XdgDataHome", "@/xdg", "@/home", "/xdg/twinday/"},
    {"XdgDataHomeWithSlash", "@/xdg/", "@/home", "/xdg/twinday/"},
    {"NoXdgUsesHome", nullptr, "@/home", "/home/.local/share/twinday/"},
    {"EmptyXdgUsesHome", "", "@/home", "/home/.local/share/twinday/"},
    {"RelativeXdgIsIgnored", "relative/xdg", "@/home", "/home/.local/share/twinday/"},
};

// These tests change environment variables, which belong to the whole process, so both are
// recorded before a test and put back after it.
class DefaultWritablePathTest : public FileUtilsTest,
                                public ::testing::WithParamInterface<DefaultPathCase> {
 protected:
  void SetUp() override {
    FileUtilsTest::SetUp();
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // The optional keeps "unset" apart from "set but empty". The value is copied into a string
      // because the pointer from getenv may not survive a later setenv.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // The last argument lets setenv overwrite the value the test left. A variable that was unset
      // before is removed rather than set to an empty text.
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    FileUtilsTest::TearDown();
  }
  // Null removes the variable, while an empty text sets it to empty, which is a case of its own in
  // the table. A leading "@" is replaced by the temporary folder: with /tmp/t, "@/xdg" becomes
  // /tmp/t/xdg.
  void setOrUnset(const char* name, const char* value) {
    if (!value) return (void)unsetenv(name);
    std::string text = value;
    if (!text.empty() && text[0] == '@') text = dir.path() + text.substr(1);
    setenv(name, text.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(DefaultWritablePathTest, FollowsTheXdgDataHome) {
  const DefaultPathCase& c = GetParam();
  setOrUnset("XDG_DATA_HOME", c.xdgDataHome);
  setOrUnset("HOME", c.home);
  EXPECT_EQ(FileUtils::getDefaultWritablePath(), dir.path() + c.expectedUnderTemp);
  // With no path of its own, the singleton must follow the default for the environment as it is
  // now, so this comes after both variables are set.
  files.setWritablePath("");
  EXPECT_EQ(files.getWritablePath(), dir.path() + c.expectedUnderTemp);
  // The static call only names the folder; it exists now because getWritablePath created it.
  EXPECT_TRUE(FileUtils::isDirectoryExist(dir.path() + c.expectedUnderTemp));
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultWritablePathTest, ::testing::ValuesIn(kDefaultPathCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Reading --------------------------------------------------------------------

TEST_F(FileUtilsTest, ReadFileGivesTheExactBytesOrTheReason) {
  // The length must be given, or the string would end at the zero byte. The bytes also include a
  // CR LF pair and 0xff, which would expose newline translation or a text-only read.
  const std::string binary("a\0b\r\n\xff", 6);
  writeBytes(dir / "binary", binary);
  writeBytes(dir / "empty", "");
  writeBytes(dir / "big", std::string(100, 'x'));
  std::filesystem::create_directories(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);

  struct Case {
    const char* name;
    std::string path;
    size_t maxBytes;
    bool ok;
    std::string content;
    int errorCode;
  };
  // The limit is inclusive: 100 bytes pass with a limit of 100 and fail with 99. A file over the
  // limit yields nothing at all, not its first 99 bytes.
  const Case cases[] = {
      {"binary content", dir / "binary", FileUtils::kDefaultMaxReadBytes, true, binary, 0},
      {"empty file", dir / "empty", FileUtils::kDefaultMaxReadBytes, true, "", 0},
      {"exactly the limit", dir / "big", 100, true, std::string(100, 'x'), 0},
      {"over the limit", dir / "big", 99, false, "", EFBIG},
      {"missing file", dir / "missing", FileUtils::kDefaultMaxReadBytes, false, "", ENOENT},
      {"a folder", dir / "folder", FileUtils::kDefaultMaxReadBytes, false, "", EISDIR},
      // Refused without waiting: a plain open() of a FIFO blocks until a writer comes.
      {"a FIFO", dir / "fifo", FileUtils::kDefaultMaxReadBytes, false, "", EINVAL},
      {"a device", "/dev/zero", FileUtils::kDefaultMaxReadBytes, false, "", EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Old content in the output must not survive: the empty file and every failed read have to
    // leave the string empty.
    std::string out = "stale";
    EXPECT_EQ(files.readFile(c.path, out, c.maxBytes), c.ok);
    EXPECT_EQ(out, c.content);
    if (!c.ok) {
      EXPECT_EQ(files.getLastErrorCode(), c.errorCode);
      // The message names the path, so a caller can log it as it stands.
      EXPECT_NE(files.getLastError().find(c.path), std::string::npos) << files.getLastError();
    }
  }
  EXPECT_TRUE(trace.logs().empty()) << "reads leave logging to the caller:\n" << trace.logsText();
}

// ---- What killed writes left behind ------------------------------------------------

TEST_F(FileUtilsTest, StaleTemporaryFilesOfOurOwnAreRemovedAndNothingElse) {
  namespace fs = std::filesystem;
  const fs::path stale = fs::path(dir.path()) / "stale";
  fs::create_directories(stale);
  // Creates a file and, if asked, makes it look an hour old, well past the 60 seconds used below.
  auto make = [&](const std::string& name, bool old) {
    writeBytes((stale / name).string(), "left behind");
    // Has to follow the write, which would set the time back to now.
    if (old) fs::last_write_time(stale / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  make(".settings.xml.tmp-a1B2c3", true);   // ours, an hour old: removed
  make(".screeshot.png.tmp-Zz9y8X", true);  // ours: removed
  make(".settings.xml.tmp-q7w8e9", false);  // ours, but maybe a write going on now: kept
  make("settings.xml.tmp-a1B2c3", true);    // not our pattern (no leading dot): kept
  make(".settings.xml.tmp-abc", true);      // not our pattern (too short): kept
  make("settings.xml", true);               // the real file: kept
  // A folder and a link whose names fit the pattern; both must still be in the listing below.
  fs::create_directories(stale / ".folder.tmp-abcdef");
  fs::create_symlink(stale / "settings.xml", stale / ".link.tmp-abcdef");

  // The last argument is the least age in seconds. Only the two matching files dated 3600 seconds
  // back qualify, hence a count of 2.
  EXPECT_EQ(FileUtils::removeStaleFiles(stale.string(), FileUtils::isAtomicWriteTemporary, 60), 2u);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(stale)) left.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before they are compared; a
  // dot sorts before letters.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".folder.tmp-abcdef", ".link.tmp-abcdef", ".settings.xml.tmp-abc",
                                            ".settings.xml.tmp-q7w8e9", "settings.xml", "settings.xml.tmp-a1B2c3"}));
  ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
  EXPECT_NE(trace.logs()[0].find("removed 2 temporary files"), std::string::npos) << trace.logs()[0];
  // A missing folder has nothing left behind, and says nothing.
  EXPECT_EQ(FileUtils::removeStaleFiles((stale / "missing").string(), FileUtils::isAtomicWriteTemporary, 60), 0u);
  EXPECT_EQ(trace.logs().size(), 1u);
}

// ---- Atomic writes --------------------------------------------------------------

TEST_F(FileUtilsTest, AtomicWriteCreatesOrReplacesAndLeavesNoTemporaryFile) {
  const std::string target = dir / "capture.png";
  struct Step {
    const char* name;
    std::string bytes;
  };
  // Each step replaces the file the previous one left. Going from 300000 bytes to one would show a
  // leftover tail if the old file were written over in place, and an empty write must give an
  // empty file.
  const Step steps[] = {
      {"create", "first"},
      {"replace with longer", std::string(300000, 'L')},
      {"replace with shorter", "s"},
      {"replace with nothing", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(files.writeFileAtomically(target, step.bytes));
    EXPECT_EQ(readBytes(target), step.bytes);
    // Checked after each step, so a temporary file left by any of them shows up as a second name.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"capture.png"});
  }
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
  // makes the expected mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a capture is an ordinary file, not 0600";
  EXPECT_TRUE(trace.logs().empty()) << trace.logsText();
}

TEST_F(FileUtilsTest, AtomicWriteThroughAWriterCallback) {
  const std::string target = dir / "out.bin";
  // The callback fills the open stream and returns true to let the file take its place. 1000 lines
  // of 5 bytes make 5000, so a buffer left unflushed would show in the size.
  ASSERT_TRUE(files.writeFileAtomically(target, [](std::FILE* file) {
    for (int i = 0; i < 1000; ++i) std::fputs("line\n", file);
    return true;
  }));
  EXPECT_EQ(readBytes(target).size(), 5000u);
}

struct FailedWriteCase {
  const char* name;
  bool injectDiskFull;
  // Makes the callback return false after it has already written, so that there is something to
  // throw away.
  bool writerGivesUp;
  std::string expectedInLog;
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

const FailedWriteCase kFailedWriteCases[] = {
    {"DiskFull", true, false, "No space left on device"},
    {"WriterGivesUp", false, true, "the writer gave up"},
};

class FailedWriteTest : public FileUtilsTest,
                        public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWriteTest, KeepsTheOldFileWholeAndRemovesTheTemporaryFile) {
  // A failed write must change nothing on disk: the old bytes stay, no second file remains and
  // false is returned.
  const FailedWriteCase& c = GetParam();
  const std::string target = dir / "settings.xml";
  writeBytes(target, "old content");
  files.setWriteFailureForTesting(c.injectDiskFull);
  bool ok = files.writeFileAtomically(target, [&](std::FILE* file) {
    std::fputs("new content that must never be seen", file);
    return !c.writerGivesUp;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(readBytes(target), "old content");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.xml"});
  // The single log line has to carry both the reason and the target's path; the two checks below
  // look for each.
  ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
  EXPECT_NE(trace.logs()[0].find(c.expectedInLog), std::string::npos) << trace.logs()[0];
  EXPECT_NE(trace.logs()[0].find(target), std::string::npos) << trace.logs()[0];

  // Writes again through the same object to show that the failure left no state behind.
  files.setWriteFailureForTesting(false);
  EXPECT_TRUE(files.writeFileAtomically(target, "after")) << "the next write works again";
  EXPECT_EQ(readBytes(target), "after");
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedWriteTest, ::testing::ValuesIn(kFailedWriteCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(FileUtilsTest, AtomicWriteIntoAMissingOrBlockedFolderFailsWithTheReason) {
  writeBytes(dir / "blocker", "x");
  struct Case {
    const char* name;
    std::string target;
    std::string reason;
  };
  // The reasons are the system's error texts. The last row names an existing folder, which must
  // not be replaced by a file.
  const Case cases[] = {
      {"missing folder", dir / "nowhere/file", "No such file or directory"},
      {"a file in the way", dir / "blocker/file", "Not a directory"},
      {"a folder as target", dir.path() + "/", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous row's line, so that each row is held to exactly one of its own.
    trace.clear();
    EXPECT_FALSE(files.writeFileAtomically(c.target, "bytes"));
    ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
    EXPECT_NE(trace.logs()[0].find(c.reason), std::string::npos) << trace.logs()[0];
  }
  // The folder "nowhere" is absent too: an atomic write does not create missing parents.
  EXPECT_EQ(dir.list(), std::vector<std::string>{"blocker"});
}

// Only a regular file is ever replaced, and a link stays a link: the write goes through
// it. Each case puts something at "target" (and maybe a file it leads to), writes, and
// says what must be there afterwards. Device nodes are made in the temporary folder
// (root only; skipped when mknod is not allowed), never under /dev.
namespace fs = std::filesystem;

struct WriteTargetCase {
  const char* name;
  // A failing set-up should end on the call that failed, because the test reads errno straight
  // after it to say why it was skipped.
  std::function<bool(const fs::path& dir)> setUp;  // false: cannot be set up here, skipped
  bool written;
  std::string reason;                              // in the refusal's log line
  std::function<void(const fs::path& dir)> check;  // what is at the paths afterwards
};

void PrintTo(const WriteTargetCase& c, std::ostream* os) { *os << c.name; }

// symlink_status looks at the link itself, where status would follow it and describe what it leads
// to.
bool isLink(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }

const WriteTargetCase kWriteTargetCases[] = {
    {"Fifo", [](const fs::path& d) { return mkfifo((d / "target").c_str(), 0644) == 0; }, false, "not a regular file",
     [](const fs::path& d) { EXPECT_TRUE(fs::is_fifo(d / "target")); }},
    {"DeviceNode", [](const fs::path& d) { return mknod((d / "target").c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0; },
     false, "not a regular file", [](const fs::path& d) { EXPECT_TRUE(fs::is_character_file(d / "target")); }},
    {"Folder", [](const fs::path& d) { return fs::create_directory(d / "target"); }, false, "Is a directory",
     [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "target")); }},
    {"LinkToAFifo",
     [](const fs::path& d) {
       // The link may be made before the FIFO, since a link can point at nothing. Its target is
       // relative and is read from the link's own folder.
       fs::create_symlink("fifo", d / "target");
       return mkfifo((d / "fifo").c_str(), 0644) == 0;
     },
     false, "not a regular file", [](const fs::path& d) { EXPECT_TRUE(fs::is_fifo(d / "fifo")); }},
    {"LoopOfLinks",
     [](const fs::path& d) {
       // The two links point at each other, so following them has to end in an error, not run on.
       fs::create_symlink("other", d / "target");
       fs::create_symlink("target", d / "other");
       return true;
     },
     false, "Too many levels of symbolic links", [](const fs::path& d) { EXPECT_TRUE(isLink(d / "target")); }},
    {"LinkToAFile",
     [](const fs::path& d) {
       // The new bytes must land in real/settings.xml while target stays a link; renaming a new
       // file over target would destroy the link and leave the old settings untouched.
       fs::create_directory(d / "real");
       writeBytes((d / "real/settings.xml").string(), "old");
       fs::create_symlink("real/settings.xml", d / "target");
       return true;
     },
     true, "",
     [](const fs::path& d) {
       EXPECT_TRUE(isLink(d / "target"));
       EXPECT_EQ(readBytes((d / "real/settings.xml").string()), "new");
     }},
    {"ChainOfLinksToAMissingFile",
     [](const fs::path& d) {
       fs::create_directory(d / "a");
       // The second hop is read from folder a, where that link lies, so the write must end at
       // a/file and not at a file beside target. Nothing exists there yet, so it is created.
       fs::create_symlink(d / "a/hop", d / "target");  // absolute, then relative
       fs::create_symlink("file", d / "a/hop");
       return true;
     },
     true, "",
     [](const fs::path& d) {
       EXPECT_TRUE(isLink(d / "target"));
       EXPECT_TRUE(isLink(d / "a/hop"));
       EXPECT_EQ(readBytes((d / "a/file").string()), "new");
     }},
    {"RegularFile",
     [](const fs::path& d) {
       writeBytes((d / "target").string(), "old");
       return true;
     },
     true, "", [](const fs::path& d) { EXPECT_EQ(readBytes((d / "target").string()), "new"); }},
};

class WriteTargetTest : public FileUtilsTest, public ::testing::WithParamInterface<WriteTargetCase> {};

TEST_P(WriteTargetTest, OnlyARegularFileIsReplacedAndALinkStaysALink) {
  const WriteTargetCase& c = GetParam();
  const fs::path root = dir.path();
  // Skips the row before anything is written, for instance when the user may not make device
  // nodes.
  if (!c.setUp(root)) GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
  EXPECT_EQ(files.writeFileAtomically((root / "target").string(), "new"), c.written);
  if (c.written) {
    EXPECT_TRUE(trace.logs().empty()) << trace.logsText();
  } else {
    ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
    EXPECT_NE(trace.logs()[0].find(c.reason), std::string::npos) << trace.logs()[0];
    int code = 0;
    std::string error;
    // Asks directly where a write would land. A refusal gives an empty path and fills in error
    // with the same reason that the write logged.
    EXPECT_EQ(FileUtils::writeTarget((root / "target").string(), code, error), "");
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  c.check(root);
  // Searches subfolders as well, because a write through a link ends in another folder, such as
  // real or a, and could leave its temporary file there.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    EXPECT_FALSE(FileUtils::isAtomicWriteTemporary(entry.path().filename().string())) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteTargetTest, ::testing::ValuesIn(kWriteTargetCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
