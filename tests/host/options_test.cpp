// The launcher's command line, the parents' file, the VM settings, the data layout
// lookup and the kiosk key filter (host/Options.h).
#include "host/Options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace {

namespace fs = std::filesystem;
using host::Options;

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  // mkdtemp replaces the X's in place with the name it picked, so it needs a writable buffer and
  // not a string literal.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "twinday-host-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error_code remove_all reports failure instead of throwing, which matters in a
    // destructor: an exception leaving it would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Creates the folders on the way, so tests can name nested paths directly. The stream is a
// temporary that closes at the end of its statement, so the file is complete on return. Binary
// mode keeps CRLF and NUL bytes as given.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path) {
  std::string text;
  engine::FileUtils::getInstance().readFile(path.string(), text);
  return text;
}

// Counts the log lines written while it lives (they also reach the trace sink).
class LogCounter {
 public:
  // The sink is handed this object's address, so a counter must stay where it was made. The
  // destructor clears the sink instead of putting an earlier one back, so two counters must not
  // overlap; each test or loop round has its own.
  LogCounter() {
    engine::setLogToStderr(false);
    engine::trace::setSink(&LogCounter::record, this);
  }
  ~LogCounter() {
    engine::trace::setSink(nullptr, nullptr);
    engine::setLogToStderr(true);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Static because the sink is a plain function with a separate pointer for its data, which
  // arrives here as self. The sink also receives records of other kinds, so only those marked
  // "log" are counted.
  static void record(const nlohmann::json& line, void* self) {
    if (line.value("kind", "") == "log")
      static_cast<LogCounter*>(self)->lines_.push_back(line.value("text", ""));
  }
  std::vector<std::string> lines_;
};

// ---- Command line: good values ------------------------------------------------------

struct GoodCase {
  const char* name;
  std::vector<std::string> args;
  // Called only after the arguments were accepted, with the options they gave.
  std::function<void(const Options&)> check;
};

TEST(ParseOptions, AcceptsEveryGoodValue) {
  // Taken before parsing, because a relative --photos is expected to come back as an absolute path
  // below the current folder.
  const std::string cwd = fs::current_path().string();
  // The size and device cases fold both numbers into one, width * 10000 + height: 800x600 gives
  // 8000600, and 9600640 means 960 wide and 640 high. The photos cases also show that the path is
  // tidied, with "/./" reduced, and that a semicolon or a space in it means nothing special.
  const std::vector<GoodCase> cases = {
      {"nothing gives the defaults", {},
       [](const Options& o) {
         EXPECT_FALSE(o.headless || o.noHost || o.help || o.version || o.man || o.monkey);
         // Fullscreen and kiosk are optionals, so "not given" differs from "given as no".
         // applyParents relies on that to know when the parents' file may decide.
         EXPECT_FALSE(o.fullscreen.has_value());
         EXPECT_FALSE(o.kiosk.has_value());
         EXPECT_EQ(o.photosDir, "");
         EXPECT_EQ(o.width, 1024);
         EXPECT_EQ(o.height, 768);
       }},
      {"fullscreen", {"--fullscreen"}, [](const Options& o) { EXPECT_EQ(o.fullscreen, true); }},
      {"windowed", {"--windowed"}, [](const Options& o) { EXPECT_EQ(o.fullscreen, false); }},
      {"fullscreen twice", {"--fullscreen", "--fullscreen"}, [](const Options& o) { EXPECT_EQ(o.fullscreen, true); }},
      {"kiosk", {"--kiosk"}, [](const Options& o) { EXPECT_EQ(o.kiosk, true); }},
      {"no kiosk", {"--no-kiosk"}, [](const Options& o) { EXPECT_EQ(o.kiosk, false); }},
      {"no host", {"--no-host"}, [](const Options& o) { EXPECT_TRUE(o.noHost); }},
      {"photos, absolute", {"--photos", "/srv/family/./pictures/"},
       [](const Options& o) { EXPECT_EQ(o.photosDir, "/srv/family/pictures/"); }},
      {"photos, relative to the current folder", {"--photos", "kids"},
       [cwd](const Options& o) { EXPECT_EQ(o.photosDir, (fs::path(cwd) / "kids").string()); }},
      {"photos with spaces and a semicolon stay one path", {"--photos", "/tmp/a b; rm -rf x"},
       [](const Options& o) { EXPECT_EQ(o.photosDir, "/tmp/a b; rm -rf x"); }},
      {"help", {"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
      {"help, short", {"-h"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
      {"version", {"--version"}, [](const Options& o) { EXPECT_TRUE(o.version); }},
      {"man", {"--man"}, [](const Options& o) { EXPECT_TRUE(o.man); }},
      {"automation set",
       {"--headless", "--script", "day.script", "--trace", "t.jsonl", "--seconds", "2.5", "--writable-dir",
        "/tmp/w", "--assets", "/tmp/a"},
       [](const Options& o) {
         EXPECT_TRUE(o.headless);
         EXPECT_EQ(o.script, "day.script");
         EXPECT_EQ(o.trace, "t.jsonl");
         EXPECT_DOUBLE_EQ(o.seconds, 2.5);
         EXPECT_EQ(o.writableDir, "/tmp/w");
         EXPECT_EQ(o.assetsDir, "/tmp/a");
       }},
      {"size", {"--size", "800x600"}, [](const Options& o) { EXPECT_EQ(o.width * 10000 + o.height, 8000600); }},
      {"device", {"--device", "iphone4"}, [](const Options& o) { EXPECT_EQ(o.width * 10000 + o.height, 9600640); }},
      {"monkey with events", {"--monkey", "7:100"},
       [](const Options& o) {
         EXPECT_TRUE(o.monkey);
         EXPECT_EQ(o.monkeySeed, 7u);
         EXPECT_EQ(o.monkeyEvents, 100);
       }},
      {"parents' options together", {"--kiosk", "--windowed", "--no-host", "--photos", "/p"},
       [](const Options& o) {
         EXPECT_EQ(o.kiosk, true);
         EXPECT_EQ(o.fullscreen, false);
         EXPECT_TRUE(o.noHost);
         EXPECT_EQ(o.photosDir, "/p");
       }},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so an option set by one case cannot make the next one pass.
    Options options;
    std::string error;
    ASSERT_TRUE(host::parseOptions(c.args, options, error)) << error;
    EXPECT_EQ(error, "");
    c.check(options);
  }
}

// ---- Command line: bad values -------------------------------------------------------

struct BadCase {
  const char* name;
  std::vector<std::string> args;
  // Compared as a whole and not as a prefix, so any change of wording in the parser has to be made
  // here as well.
  std::string message;  // the whole reason, as the parent reads it
};

TEST(ParseOptions, RefusesEveryBadValueWithAClearMessage) {
  TempDir dir;
  // A real file, because a plain path that does not exist is accepted as a photos folder; only
  // something there of the wrong kind gives this message.
  const std::string aFile = (dir.path() / "not-a-folder").string();
  writeFile(aFile, "x");
  // An option that needs a value takes the next argument whatever it looks like. For "--photos
  // --kiosk" the message therefore names --kiosk as a bad folder, so a forgotten value is reported
  // and kiosk mode is not silently lost. Options that contradict each other are refused in either
  // order, not settled by the last one.
  const std::vector<BadCase> cases = {
      {"unknown option", {"--kiosc"}, "unknown option '--kiosc'"},
      {"unknown option after good ones", {"--kiosk", "--fulscreen"}, "unknown option '--fulscreen'"},
      {"a bare word", {"play"}, "unknown option 'play'"},
      {"single dash", {"-kiosk"}, "unknown option '-kiosk'"},
      {"option=value form is not ours", {"--photos=/tmp"}, "unknown option '--photos=/tmp'"},
      {"fullscreen and windowed", {"--fullscreen", "--windowed"}, "--fullscreen and --windowed cannot both be given"},
      {"kiosk and no kiosk", {"--no-kiosk", "--kiosk"}, "--kiosk and --no-kiosk cannot both be given"},
      {"photos without a value", {"--photos"}, "--photos needs a value"},
      {"photos, empty", {"--photos", ""}, "--photos takes a folder, not ''"},
      {"photos eats the next option", {"--photos", "--kiosk"}, "--photos takes a folder, not '--kiosk'"},
      {"photos is a file", {"--photos", aFile}, "--photos: '" + aFile + "' is a file, not a folder"},
      {"script without a value", {"--script"}, "--script needs a value"},
      {"seconds zero", {"--seconds", "0"}, "--seconds takes a positive number of seconds, not '0'"},
      {"seconds negative", {"--seconds", "-1"}, "--seconds takes a positive number of seconds, not '-1'"},
      {"seconds text", {"--seconds", "ten"}, "--seconds takes a positive number of seconds, not 'ten'"},
      {"seconds infinite", {"--seconds", "inf"}, "--seconds takes a positive number of seconds, not 'inf'"},
      {"seconds with a unit", {"--seconds", "5s"}, "--seconds takes a positive number of seconds, not '5s'"},
      {"size too small", {"--size", "10x10"},
       "--size takes WIDTHxHEIGHT between 64 and 8192, e.g. 1024x768, not '10x10'"},
      {"size without height", {"--size", "800"},
       "--size takes WIDTHxHEIGHT between 64 and 8192, e.g. 1024x768, not '800'"},
      {"size negative", {"--size", "-800x600"},
       "--size takes WIDTHxHEIGHT between 64 and 8192, e.g. 1024x768, not '-800x600'"},
      {"device unknown", {"--device", "nokia"}, "unknown device 'nokia' (see --help for the list)"},
      {"monkey negative", {"--monkey", "-1"}, "--monkey takes SEED or SEED:EVENTS (whole numbers), not '-1'"},
      {"monkey no events", {"--monkey", "3:0"}, "--monkey takes SEED or SEED:EVENTS (whole numbers), not '3:0'"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    std::string error;
    EXPECT_FALSE(host::parseOptions(c.args, options, error));
    EXPECT_EQ(error, c.message);
  }
}

// ---- --help and the man page ----------------------------------------------------------

// Every option the parser takes is documented, in --help and in the man page.
TEST(Usage, DocumentsEveryOptionInHelpAndManPage) {
  // Kept by hand: a new option is checked against the help and the man page only once it is added
  // here.
  const std::vector<std::string> options = {
      "--fullscreen", "--windowed", "--kiosk",   "--no-kiosk", "--photos",       "--no-host",
      "--size",       "--device",   "--headless", "--script",  "--trace",        "--seconds",
      "--writable-dir", "--assets", "--monkey",  "--help",     "--version",      "--man"};
  const std::string help = host::usageText();
  // An invented version, so that finding it in the title line below proves the argument was used.
  const std::string man = host::manPage("9.9.9");
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    Options parsed;
    std::string error;
    // A known option never comes back as unknown (it may want a value).
    host::parseOptions({option}, parsed, error);
    EXPECT_EQ(error.find("unknown option"), std::string::npos) << error;
    // The two spaces before and the one after make this match the option's own entry. Without them
    // "--man" could be found inside a longer word, or in a sentence that only mentions it.
    EXPECT_NE(help.find("  " + option + " "), std::string::npos) << "missing from --help";
    std::string roffName;
    // In roff a bare "-" is a hyphen and "\-" a minus sign, so option names must be escaped to be
    // shown and copied correctly: --no-host becomes \-\-no\-host.
    for (char c : option) roffName += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(man.find("\\fB" + roffName + "\\fR"), std::string::npos) << "missing from the man page";
  }
  EXPECT_NE(help.find("Ctrl+Alt+Q"), std::string::npos);
  EXPECT_NE(help.find("parents.conf"), std::string::npos);
  EXPECT_NE(man.find(".TH TWINDAY 6 \"\" \"twinday 9.9.9\""), std::string::npos);
  // No line of the page may start a roff request by accident.
  size_t at = 0;
  // Stops at each newline and looks at the character after it, since roff takes a dot at the start
  // of a line as a request. The very first line has no newline before it and is not looked at.
  while ((at = man.find('\n', at)) != std::string::npos) {
    ++at;
    if (at < man.size() && man[at] == '.') {
      // Takes the word from the dot up to the next space or newline, so ".TH TWINDAY 6" gives
      // ".TH". If neither follows, the length is huge and substr cuts it off at the end of the
      // page.
      std::string request = man.substr(at, man.find_first_of(" \n", at) - at);
      EXPECT_TRUE(request == ".\\\"" || request == ".TH" || request == ".SH" || request == ".TP" || request == ".IP" || request == ".PP" || request == ".br" ||
                  request == ".B")
          << "stray request " << request;
    }
  }
  // Lines of --help fit a terminal.
  size_t start = 0;
  while (start < help.size()) {
    size_t end = help.find('\n', start);
    // The newline is not counted, so a line of exactly 80 characters passes.
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    start = end + 1;
  }
}

// ---- Parents' file: the text ------------------------------------------------------------

struct ParentsCase {
  const char* name;
  std::string text;
  // The initialisers below follow the order fullscreen, kiosk, host, photosDir. {} means the
  // defaults: no, no, host on and no folder.
  host::ParentsSettings expected;
  // How many lines are refused; the good lines around them still count.
  int bad;
  const char* problem;  // start of the first reason; "" when none
};

TEST(ParentsFile, ReadsEachLineOrSkipsItWithAReason) {
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable. Without a fixed HOME the expected path for "~/Pictures/Kids" would
  // depend on who runs the test.
  std::optional<std::string> home;
  if (const char* h = std::getenv("HOME")) home = h;
  setenv("HOME", "/home/parent", 1);
  const std::vector<ParentsCase> cases = {
      {"empty", "", {}, 0, ""},
      {"comments and blank lines", "# Twin Day\n\n   \n# fullscreen = yes\n", {}, 0, ""},
      {"every key", "fullscreen = yes\nkiosk = yes\nphotos = /srv/photos\nhost = no\n",
       {true, true, false, "/srv/photos"}, 0, ""},
      {"no spaces, CRLF, no final newline", "fullscreen=on\r\nkiosk=1\r\nhost=false",
       {true, true, false, ""}, 0, ""},
      {"the other spellings", "fullscreen = true\nkiosk = off\nhost = 0\n", {true, false, false, ""}, 0, ""},
      {"the last line of a key wins", "fullscreen = yes\nfullscreen = no\n", {}, 0, ""},
      {"photos under home", "photos = ~/Pictures/Kids\n", {false, false, true, "/home/parent/Pictures/Kids"}, 0, ""},
      {"photos with '=' and '#' in the path", "photos = /a=b/#c\n", {false, false, true, "/a=b/#c"}, 0, ""},
      {"photos with shell characters stays a path", "photos = /tmp/$(reboot)\n",
       {false, false, true, "/tmp/$(reboot)"}, 0, ""},
      {"unknown key", "fulscreen = yes\nkiosk = yes\n", {false, true, true, ""}, 1, "line 1: unknown key 'fulscreen'"},
      {"bad boolean keeps the default", "kiosk = please\n", {}, 1, "line 1: kiosk takes yes or no, not 'please'"},
      {"upper case is not a key", "Kiosk = yes\n", {}, 1, "line 1: unknown key 'Kiosk'"},
      {"relative photos", "photos = Pictures\n", {}, 1,
       "line 1: photos takes an absolute folder or ~/folder, not 'Pictures'"},
      {"~user is not expanded", "photos = ~bob/x\n", {}, 1, "line 1: photos takes an absolute folder"},
      {"no equals sign", "\nfullscreen\nkiosk = yes\n", {false, true, true, ""}, 1, "line 2: no '=' in 'fullscreen'"},
      {"empty value", "host =\n", {}, 1, "line 1: host takes yes or no, not ''"},
      {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR=\0\x01", 19), {}, 3, "line 1: no '='"},
      {"counts every bad line, reports the first", "a\nb = c\nkiosk = yes\nd\n", {false, true, true, ""}, 3,
       "line 1: no '=' in 'a'"},
  };
  for (const ParentsCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::ParentsSettings got;
    std::string problem;
    EXPECT_EQ(host::parseParentsText(c.text, got, problem), c.bad);
    EXPECT_EQ(got.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(got.kiosk, c.expected.kiosk);
    EXPECT_EQ(got.host, c.expected.host);
    EXPECT_EQ(got.photosDir, c.expected.photosDir);
    // Only the start is compared, so a case may leave out the end of a long message. An empty
    // expected reason would match anything, which is why the cases without bad lines are checked
    // again below.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    if (c.bad == 0) {
      EXPECT_EQ(problem, "");
    }
  }
  // The checks above are all EXPECT, so a failure does not return early and this point is reached.
  // A HOME that was not set before is removed again, not left empty.
  if (home) {
    setenv("HOME", home->c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

// ---- Parents' file: on disk ---------------------------------------------------------------

TEST(ParentsFile, MissingGivesDefaultsSilently) {
  TempDir dir;
  // Made before the load, so a line logged about the missing file would be caught.
  LogCounter log;
  host::ParentsSettings got;
  // A missing file counts as success: only a file that is there but bad gives false, as the next
  // test shows.
  EXPECT_TRUE(host::loadParentsFile((dir.path() / "parents.conf").string(), got));
  EXPECT_FALSE(got.fullscreen);
  EXPECT_FALSE(got.kiosk);
  EXPECT_TRUE(got.host);
  EXPECT_TRUE(log.lines().empty());
}

struct CorruptCase {
  const char* name;
  // Puts the bad thing at the given path; the folder above it already exists.
  std::function<void(const fs::path&)> make;
  const char* logged;  // part of the one log line
};

TEST(ParentsFile, CorruptGivesDefaultsAndOneLogLine) {
  // The last case is 100 KiB of "#", which would pass as one long comment if it were read, so only
  // its size can be the reason to refuse it. The garbage gives its length of 17 to keep the NUL
  // byte inside.
  const std::vector<CorruptCase> cases = {
      {"garbage", [](const fs::path& p) { writeFile(p, std::string("\x1f\x8b\x08\0garbage\nmore\n", 17)); },
       "2 lines skipped, line 1: not text"},
      {"every line bad", [](const fs::path& p) { writeFile(p, "fullscreen = maybe\nkiosk = perhaps\n"); },
       "2 lines skipped, line 1: fullscreen takes yes or no, not 'maybe'"},
      {"a folder in its place", [](const fs::path& p) { fs::create_directories(p); }, "cannot be read"},
      {"too big to be a parent's file", [](const fs::path& p) { writeFile(p, std::string(100 * 1024, '#')); },
       "cannot be read"},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path path = dir.path() / "parents.conf";
    c.make(path);
    // Made after the bad file, inside the loop, so each case counts only the lines of its own
    // load.
    LogCounter log;
    host::ParentsSettings got;
    EXPECT_FALSE(host::loadParentsFile(path.string(), got));
    EXPECT_FALSE(got.fullscreen);
    EXPECT_FALSE(got.kiosk);
    EXPECT_TRUE(got.host);
    EXPECT_EQ(got.photosDir, "");
    // Must stop the test on failure, because the lines below read the first element.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(path.string()), std::string::npos) << log.lines()[0];
  }
}

TEST(ParentsFile, FullscreenRoundTripKeepsEverythingElse) {
  TempDir dir;
  // The folder "sub" does not exist yet, so the first save has to create it as well as the file.
  const std::string path = (dir.path() / "sub" / "parents.conf").string();
  // Reads into a new struct each time, so a value can only come from the file as it is now on
  // disk.
  auto load = [&] {
    host::ParentsSettings got;
    host::loadParentsFile(path, got);
    return got;
  };

  // Missing file and folder: created, with a header.
  ASSERT_TRUE(host::saveParentsFullscreen(path, true));
  EXPECT_TRUE(load().fullscreen);
  EXPECT_EQ(readText(path).rfind("# Twin Day", 0), 0u);
  ASSERT_TRUE(host::saveParentsFullscreen(path, false));
  EXPECT_FALSE(load().fullscreen);

  // A parent's own file: comments, other keys, a line we cannot read and duplicates.
  writeFile(path,
            "# set up by mum\n"
            "kiosk = yes\n"
            "  fullscreen = no   \n"
            "photos = /srv/photos\n"
            "colour = purple\n"
            "fullscreen = no\n");
  {
    LogCounter log;
    ASSERT_TRUE(host::saveParentsFullscreen(path, true));
    // The file holds a key nobody knows, "colour". Saving passes over it without a word.
    EXPECT_TRUE(log.lines().empty());
  }
  // The two fullscreen lines become one, in the place of the first and without its extra spaces.
  // The lines between and around them stay in order, even the one that cannot be understood, so a
  // parent loses nothing when the game saves its own key.
  EXPECT_EQ(readText(path),
            "# set up by mum\n"
            "kiosk = yes\n"
            "fullscreen = yes\n"
            "photos = /srv/photos\n"
            "colour = purple\n");
  host::ParentsSettings got = load();
  EXPECT_TRUE(got.fullscreen);
  EXPECT_TRUE(got.kiosk);
  EXPECT_EQ(got.photosDir, "/srv/photos");

  // A file without a final newline gets the line appended on a line of its own.
  writeFile(path, "kiosk = no");
  ASSERT_TRUE(host::saveParentsFullscreen(path, true));
  EXPECT_EQ(readText(path), "kiosk = no\nfullscreen = yes\n");
}

// What an editor or a parent's set-up may add around the keys: a byte-order mark (the
// first line's key would otherwise be "\xEF\xBB\xBFkiosk"), a link to a file kept
// elsewhere (written through, so it stays a link).
TEST(ParentsFile, ByteOrderMarkAndALinkAreTheParentsOwn) {
  TempDir dir;
  fs::create_directories(dir.path() / "elsewhere");
  const fs::path real = dir.path() / "elsewhere" / "parents.conf";
  const fs::path link = dir.path() / "parents.conf";
  // The mark comes directly before the first key. If it were not skipped, that line would be
  // refused as an unknown key and kiosk would stay off.
  writeFile(real, "\xEF\xBB\xBFkiosk = yes\nfullscreen = no\n");
  fs::create_symlink(real, link);
  LogCounter log;
  host::ParentsSettings got;
  EXPECT_TRUE(host::loadParentsFile(link.string(), got));
  EXPECT_TRUE(got.kiosk) << "the first line counts";
  ASSERT_TRUE(host::saveParentsFullscreen(link.string(), true));
  // symlink_status describes the link itself, where status would follow it to the file. A save
  // that renamed a new file over the path would leave a regular file here.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  // The new value has reached the file behind the link, and the byte-order mark is gone after the
  // rewrite.
  EXPECT_EQ(readText(real), "kiosk = yes\nfullscreen = yes\n");
  EXPECT_TRUE(log.lines().empty());
}

TEST(ParentsFile, UnreadableFileIsNotOverwritten) {
  TempDir dir;
  fs::path path = dir.path() / "parents.conf";
  // A folder in the file's place, with something in it that would be lost if the save cleared the
  // path to make room.
  fs::create_directories(path / "keep-me");
  LogCounter log;
  EXPECT_FALSE(host::saveParentsFullscreen(path.string(), true));
  EXPECT_TRUE(fs::is_directory(path / "keep-me"));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(ParentsFile, CommandLineWinsOverTheFile) {
  // Fields in order: fullscreen, kiosk, host, photosDir. Each differs from its default, so each
  // value has to be carried over to be seen below; host off arrives as noHost on.
  host::ParentsSettings file{true, true, false, "/from/file"};
  Options fromFile;
  host::applyParents(file, fromFile);
  EXPECT_EQ(fromFile.fullscreen, true);
  EXPECT_EQ(fromFile.kiosk, true);
  EXPECT_EQ(fromFile.photosDir, "/from/file");
  EXPECT_TRUE(fromFile.noHost);

  // Each value set here differs from the file's, so a file that won by mistake would show. For the
  // folder, not being empty is what marks it as given.
  Options given;
  given.fullscreen = false;
  given.kiosk = false;
  given.photosDir = "/from/command/line";
  host::applyParents(file, given);
  EXPECT_EQ(given.fullscreen, false);
  EXPECT_EQ(given.kiosk, false);
  EXPECT_EQ(given.photosDir, "/from/command/line");

  Options defaults;
  host::applyParents(host::ParentsSettings{}, defaults);
  // An optional without a value is not equal to false, so this also checks that applyParents fills
  // in what neither the command line nor the file decided.
  EXPECT_EQ(defaults.fullscreen, false);
  EXPECT_EQ(defaults.kiosk, false);
  EXPECT_EQ(defaults.photosDir, "");
  EXPECT_FALSE(defaults.noHost);
}

// ---- VM settings ------------------------------------------------------------------------

struct JvmCase {
  const char* name;
  std::string text;
  // In the order of the file, since the comparison is between whole vectors.
  std::vector<std::string> options;
  std::string library;
  // The number of refused lines, as parseJvmConfigText returns it.
  int bad;
  const char* problem;
};

// ---- The pictures folder --------------------------------------------------------------

TEST(PicturesFolder, ReadsTheDesktopsUserDirsEntry) {
  // An empty result means that the text offers no usable folder. Only $HOME at the start of a
  // quoted value is replaced, so another variable, a relative path or a missing quote gives
  // nothing. XDG_PICTURESQUE_DIR shares its beginning with the real name, to show that the whole
  // name has to match.
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"localised, under home", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ada/Bilder"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos/"},
      {"the last entry counts", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/ada/B"},
      {"switched off: home itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
      {"relative", "XDG_PICTURES_DIR=\"Bilder\"\n", ""},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/Bilder\n", ""},
      {"another variable", "XDG_PICTURESQUE_DIR=\"$HOME/x\"\n", ""},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""},
      {"another variable inside", "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/x\"\n", ""},
      {"empty file", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Home is passed in as an argument, so these cases do not depend on the environment.
    EXPECT_EQ(host::picturesDirFromUserDirs(c.text, "/home/ada"), c.expected);
  }
}

// Sets environment variables for its lifetime (unset when the value is null).
class ScopedEnv {
 public:
  // Notes the old value before changing anything. Only the pointer to the name is kept, so the
  // name must outlive the object, as the string literals used here do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Scopes may be nested for the same variable: they end in reverse order, so the inner one puts
  // back the value of the outer one, and the outer one the original.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set at all, which is restored by unsetting it and not by
  // making it empty.
  std::optional<std::string> old_;
};

// One rule, decided by the game: the parents' choice, the desktop's user-dirs, then
// $XDG_PICTURES_DIR, then $HOME/Pictures (not the password database's home).
TEST(PicturesFolder, FollowsTheParentsThenTheDesktopThenTheEnvironment) {
  TempDir dir;
  const std::string home = (dir.path() / "home").string();
  const std::string config = (dir.path() / "config").string();
  // The cases below keep pointers into this string, so it must live as long as they do and stay
  // unchanged.
  const std::string userDirs = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  // Each case takes away the source that won before it, so the expected answer moves one step down
  // the order. A file without the pictures entry and a relative path in the variable must both be
  // passed over, not end the search.
  const struct {
    const char* name;
    const char* chosen;
    const char* userDirsText;  // null: no file
    const char* xdgPictures;
    std::string expected;
  } cases[] = {
      {"the parents' choice first", "/parents/photos", userDirs.c_str(), "/xdg", "/parents/photos"},
      {"then the desktop's user-dirs", "", userDirs.c_str(), "/xdg", home + "/Bilder"},
      {"then XDG_PICTURES_DIR", "", nullptr, "/xdg", "/xdg"},
      {"a user-dirs without the entry", "", "XDG_MUSIC_DIR=\"$HOME/M\"\n", "/xdg", "/xdg"},
      {"then $HOME/Pictures", "", nullptr, nullptr, home + "/Pictures"},
      {"a relative XDG_PICTURES_DIR is passed over", "", nullptr, "rel", home + "/Pictures"},
  };
  ScopedEnv homeEnv("HOME", home.c_str());
  ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file left by the case before. Otherwise "then XDG_PICTURES_DIR", which has no
    // file of its own, would still find the desktop's entry.
    fs::remove_all(config);
    if (c.userDirsText) writeFile(fs::path(config) / "user-dirs.dirs", c.userDirsText);
    // Lives for one round of the loop; a null value unsets the variable, even if the machine
    // running the test has it set.
    ScopedEnv pictures("XDG_PICTURES_DIR", c.xdgPictures);
    EXPECT_EQ(host::picturesFolder(c.chosen), c.expected);
  }
  // Without XDG_CONFIG_HOME the desktop's file is ~/.config/user-dirs.dirs.
  ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
  writeFile(fs::path(home) / ".config" / "user-dirs.dirs", userDirs);
  EXPECT_EQ(host::picturesFolder(""), home + "/Bilder");
}

TEST(JvmConfig, ReadsOptionsInOrderAndRefusesTheRest) {
  // Only the first "=" separates key and value, so "-Dtwinday.x=a=b" arrives whole. A refused line
  // adds neither an option nor a library, which is why both are empty in the failing cases.
  const std::vector<JvmCase> cases = {
      {"the shipped kind", "# comment\noption = -Xmx32m\noption = -XX:TieredStopAtLevel=1\n",
       {"-Xmx32m", "-XX:TieredStopAtLevel=1"}, "", 0, ""},
      {"a system property with '='", "option = -Dtwinday.x=a=b\n", {"-Dtwinday.x=a=b"}, "", 0, ""},
      {"another VM", "library = /opt/jdk/lib/server/libjvm.so\n", {}, "/opt/jdk/lib/server/libjvm.so", 0, ""},
      {"not an option", "option = Xmx32m\n", {}, "", 1, "line 1: a VM option starts with '-'"},
      {"the class path is ours", "option = -Djava.class.path=/tmp/evil\n", {}, "", 1,
       "line 1: the class path is the game's own"},
      {"relative library", "library = libjvm.so\n", {}, "", 1, "line 1: library takes an absolute path"},
      {"unknown key", "options = -Xmx1g\n", {}, "", 1, "line 1: unknown key 'options'"},
  };
  for (const JvmCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::JvmConfig got;
    std::string problem;
    EXPECT_EQ(host::parseJvmConfigText(c.text, got, problem), c.bad);
    EXPECT_EQ(got.options, c.options);
    EXPECT_EQ(got.library, c.library);
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
  }
}

TEST(JvmConfig, ShippedFileIsClean) {
  LogCounter log;
  host::JvmConfig got;
  // The macro has to be a string literal, because it is joined to the rest of the path at compile
  // time.
  EXPECT_TRUE(host::loadJvmConfig(TWINDAY_SOURCE_DIR "/packaging/jvm.cfg", got));
  // An empty or missing file could load without a complaint too, so this makes sure that options
  // were really read.
  EXPECT_FALSE(got.options.empty());
  EXPECT_TRUE(log.lines().empty());
}

// ---- Data layout ---------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  std::vector<std::string> folders;  // relative to the temp dir
  std::vector<std::string> files;
  // The folder that would hold the program, relative to the temporary folder; the search starts
  // from here.
  const char* exeDir;
  // Expected, relative to the temp dir ("" = not found; assets always have a fallback).
  const char* assets;
  const char* classes;
  const char* jvmConfig;
  const char* demoScript;
};

TEST(DataLayout, FindsTheBuildTreeOrTheInstalledPrefix) {
  // Two layouts are known: assets and host/classes right below the program's folder, or both in
  // ../share/twinday. Where both exist, the program's own folder wins. A path counts only if it is
  // of the right kind, so a folder called jvm.cfg or a file called assets is passed over. For
  // assets the answer then is still the path beside the program, even though nothing is there.
  const std::vector<LayoutCase> cases = {
      {"installed prefix",
       {"usr/bin", "usr/share/twinday/assets", "usr/share/twinday/classes"},
       {"usr/share/twinday/jvm.cfg", "usr/share/twinday/demo-day.script"},
       "usr/bin", "usr/share/twinday/assets", "usr/share/twinday/classes", "usr/share/twinday/jvm.cfg",
       "usr/share/twinday/demo-day.script"},
      {"build tree",
       {"build/assets", "build/host/classes"},
       {"build/jvm.cfg", "build/demo-day.script"},
       "build", "build/assets", "build/host/classes", "build/jvm.cfg", "build/demo-day.script"},
      {"the build tree wins over a prefix around it",
       {"p/bin/assets", "p/bin/host/classes", "p/share/twinday/assets", "p/share/twinday/classes"},
       {"p/bin/jvm.cfg", "p/share/twinday/jvm.cfg"},
       "p/bin", "p/bin/assets", "p/bin/host/classes", "p/bin/jvm.cfg", ""},
      {"nothing there", {"opt/bin"}, {}, "opt/bin", "opt/bin/assets", "", "", ""},
      {"wrong kinds are not taken",
       {"x/bin", "x/share/twinday/jvm.cfg", "x/share/twinday/demo-day.script"},
       {"x/share/twinday/assets", "x/share/twinday/classes"},
       "x/bin", "x/bin/assets", "", "", ""},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The results are compared as plain strings, so the root is resolved first: a temporary folder
    // reached through a link would otherwise have two spellings.
    const fs::path root = fs::canonical(dir.path());
    for (const std::string& folder : c.folders) fs::create_directories(root / folder);
    // The content does not matter here, only where a path is and whether it is a file or a folder.
    for (const std::string& file : c.files) writeFile(root / file, "x");
    // Keeps "" empty, since that stands for "not found". Joined to the root it would turn into a
    // real path.
    auto expect = [&](const char* relative) { return *relative ? (root / relative).string() : std::string(); };
    host::DataLayout layout = host::findDataLayout(root / c.exeDir);
    EXPECT_EQ(layout.assetsDir, expect(c.assets));
    EXPECT_EQ(layout.classesDir, expect(c.classes));
    EXPECT_EQ(layout.jvmConfig, expect(c.jvmConfig));
    EXPECT_EQ(layout.demoScript, expect(c.demoScript));
  }
}

// ---- Kiosk keys ---------------------------------------------------------------------------

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod) {
  // The event is a union whose members all begin with the type, so setting e.type also sets the
  // type seen through e.key.
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  // The type only says that it is a window event; what happened to the window is in a field of its
  // own, which judgeEvent needs to tell closing from minimising.
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event quitEvent() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

struct EventCase {
  const char* name;
  SDL_Event event;
  // Each event is judged twice, without and with kiosk mode, so a rule meant for one mode cannot
  // slip into the other unseen.
  host::EventVerdict windowed;
  host::EventVerdict kiosk;
};

TEST(KioskKeys, JudgesEachEvent) {
  using V = host::EventVerdict;
  // Quitting needs Ctrl and Alt together, from either side of the keyboard, and extra modifiers do
  // no harm. Letting go of Q with both held is dropped, so the release does not arrive without its
  // press. Kiosk mode changes the verdict only for F11, pressed or let go, and for the window's
  // close button; SDL_QUIT is kept in both modes, so the session can still end the game.
  const std::vector<EventCase> cases = {
      {"Ctrl+Alt+Q quits", key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL | KMOD_LALT), V::quit, V::quit},
      {"right-hand Ctrl+Alt+Q quits", key(SDL_KEYDOWN, SDLK_q, KMOD_RCTRL | KMOD_RALT), V::quit, V::quit},
      {"with Shift as well", key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT), V::quit, V::quit},
      {"letting go of Q is swallowed", key(SDL_KEYUP, SDLK_q, KMOD_LCTRL | KMOD_LALT), V::drop, V::drop},
      {"Ctrl+Q alone is a stray key", key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL), V::keep, V::keep},
      {"Alt+Q alone is a stray key", key(SDL_KEYDOWN, SDLK_q, KMOD_LALT), V::keep, V::keep},
      {"Q alone", key(SDL_KEYDOWN, SDLK_q, KMOD_NONE), V::keep, V::keep},
      {"Ctrl+Alt+W", key(SDL_KEYDOWN, SDLK_w, KMOD_LCTRL | KMOD_LALT), V::keep, V::keep},
      {"F11", key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE), V::keep, V::drop},
      {"F11 let go", key(SDL_KEYUP, SDLK_F11, KMOD_NONE), V::keep, V::drop},
      {"Escape", key(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE), V::keep, V::keep},
      {"window manager's close", windowEvent(SDL_WINDOWEVENT_CLOSE), V::keep, V::drop},
      {"minimise", windowEvent(SDL_WINDOWEVENT_MINIMIZED), V::keep, V::keep},
      {"SIGTERM at log-out still quits", quitEvent(), V::keep, V::keep},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::judgeEvent(c.event, false), c.windowed);
    EXPECT_EQ(host::judgeEvent(c.event, true), c.kiosk);
  }
}

}  // namespace
