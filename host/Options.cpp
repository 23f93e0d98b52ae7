/*
 * Turns the command line, two small config files and the folders around the executable into
 * settings for the launcher, and prints the help. The option tables drive both ends:
 * parseOptions() looks each argument up and runs its row's function, and helpSections() walks the
 * same rows for usageText() and manPage(). The config files share one path, readConfig() for the
 * bytes and forEachLine() for the lines, with a lambda per file that judges keys. Call
 * parseOptions() before applyParents(), which only fills in what the command line left unset.
 * judgeEvent() stands apart and sorts SDL events at run time.
 */
#include "host/Options.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Takes the whole text or nothing: strtod stops at the first character it cannot use, so "1.5s"
// leaves `end` on the 's' and fails. errno catches overflow, and isfinite() refuses "inf" and
// "nan", which strtod accepts. `out` is written even when the result is false.
bool parseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool parseUnsigned(const std::string& text, unsigned long& out) {
  // strtoul accepts a sign and would turn "-1" into a huge number. Empty text has to be refused
  // here too, because `end` would then sit on the terminating zero and the text would pass as 0.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(text.c_str(), &end, 10);
  return end && *end == '\0' && errno == 0;
}

// "1024x768" splits at the first 'x' into 1024 and 768; in "1024x768x2" the second half is
// "768x2", which parseUnsigned refuses. `w` and `h` change only on success.
bool parseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  unsigned long width = 0, height = 0;
  if (x == std::string::npos || !parseUnsigned(text.substr(0, x), width) ||
      !parseUnsigned(text.substr(x + 1), height))
    return false;
  // Checked while the values are still unsigned long, so the casts to int below cannot lose
  // anything.
  if (width < 64 || height < 64 || width > 8192 || height > 8192) return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

// ---- The option table -------------------------------------------------------------
// One table drives the parser, --help and the man page, so they cannot drift apart. A
// row is one option: its flag (and short alias), the argument it takes, the help text
// and what it does to Options. Help sections list rows and text entries: an entry with
// an empty term continues the entry above (the device list), and a paragraph is text
// of the section's own.

// Applies an option; `value` is its argument (empty for a switch). False with a
// one-line reason for a bad value.
using ApplyOption = bool (*)(const std::string& value, Options& out, std::string& error);

// `argument` does two jobs: non-null tells parseOptions() to take the next argument as the value,
// and its text is what the help prints after the flag. `alias` comes last with a default, so rows
// without one can leave it out.
struct OptionRow {
  const char* flag;
  const char* argument;  // null: a switch
  const char* what;
  ApplyOption apply;
  const char* alias = nullptr;
};

// --fullscreen/--windowed and --kiosk/--no-kiosk: either one, given any number of times.
bool setOnce(std::optional<bool>& flag, bool value, const char* pair, std::string& error) {
  // An empty optional means "not given", which is different from false: applyParents() relies on
  // that to know whether the parents' file may decide.
  if (flag && *flag != value) {
    error = std::string(pair) + " cannot both be given";
    return false;
  }
  flag = value;
  return true;
}

bool applyPhotos(const std::string& v, Options& out, std::string& error) {
  // parseOptions() hands over the next argument whatever it looks like, so "--photos --kiosk"
  // would otherwise store photos in a folder called "--kiosk".
  if (v.empty() || v.rfind("--", 0) == 0) {
    error = "--photos takes a folder, not '" + v + "'";
    return false;
  }
  std::error_code ec;
  // A relative folder is fixed against the current directory now, so a later change of directory
  // does not move it. lexically_normal() folds "a/../b" to "b" by text alone, without looking at
  // the disk.
  fs::path folder = fs::absolute(v, ec).lexically_normal();
  if (ec) {
    error = "--photos: cannot use the folder '" + v + "': " + ec.message();
    return false;
  }
  // A folder that does not exist yet is accepted; only something that exists and is not a folder
  // is refused.
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    error = "--photos: '" + v + "' is a file, not a folder";
    return false;
  }
  out.photosDir = folder.string();
  return true;
}

// Writes the same two fields as --size, so when both are given the later one on the command line
// wins.
bool applyDevice(const std::string& v, Options& out, std::string& error) {
  for (const DevicePreset& p : devicePresets()) {
    if (v == p.name) {
      out.width = p.width;
      out.height = p.height;
      return true;
    }
  }
  error = "unknown device '" + v + "' (see --help for the list)";
  return false;
}

bool applyMonkey(const std::string& v, Options& out, std::string& error) {
  size_t colon = v.find(':');
  // Starts from the value already in `out`, so a plain SEED keeps the default number of events.
  unsigned long events = static_cast<unsigned long>(out.monkeyEvents);
  // "7:500" has its colon at 1, giving seed "7" and events "500". Without a colon, substr(0, npos)
  // is the whole text and the second half of the test is skipped. The seed goes straight into
  // `out`, even if the event count is then refused.
  if (!parseUnsigned(v.substr(0, colon), out.monkeySeed) ||
      (colon != std::string::npos &&
       (!parseUnsigned(v.substr(colon + 1), events) || events == 0 || events > 100000000))) {
    error = "--monkey takes SEED or SEED:EVENTS (whole numbers), not '" + v + "'";
    return false;
  }
  out.monkey = true;
  out.monkeyEvents = static_cast<long>(events);
  return true;
}

// clang-format off
const OptionRow kParentsOptions[] = {
    {"--fullscreen", nullptr, "start fullscreen, and remember that for the next start",
     [](const std::string&, Options& o, std::string& e) { return setOnce(o.fullscreen, true, "--fullscreen and --windowed", e); }},
    {"--windowed", nullptr, "start in a window, and remember that",
     [](const std::string&, Options& o, std::string& e) { return setOnce(o.fullscreen, false, "--fullscreen and --windowed", e); }},
    {"--kiosk", nullptr,
     "fullscreen for a child playing alone: F11 and closing the window do nothing, "
     "the desktop's shortcuts are held back where the desktop allows it; Ctrl+Alt+Q quits",
     [](const std::string&, Options& o, std::string& e) { return setOnce(o.kiosk, true, "--kiosk and --no-kiosk", e); }},
    {"--no-kiosk", nullptr, "no kiosk mode, even when the parents' file asks for it",
     [](const std::string&, Options& o, std::string& e) { return setOnce(o.kiosk, false, "--kiosk and --no-kiosk", e); }},
    {"--photos", "DIR", "keep the child's photos in DIR/Twin Day (default: the pictures folder)", applyPhotos},
    {"--no-host", nullptr, "run without the Java host (no photo copies, no host calls)",
     [](const std::string&, Options& o, std::string&) { return o.noHost = true; }},
};

// --size and --device both set width and height; no separate record is kept of which one was used.
const OptionRow kWindowOptions[] = {
    {"--size", "WxH", "window size in points (default 1024x768)",
     [](const std::string& v, Options& o, std::string& e) {
       // parseSize() leaves the size alone on failure, so the defaults survive a bad value.
       if (parseSize(v, o.width, o.height)) return true;
       e = "--size takes WIDTHxHEIGHT between 64 and 8192, e.g. 1024x768, not '" + v + "'";
       return false;
     }},
    {"--device", "NAME", "window size of a known device:", applyDevice},
};

// The file and folder values here are stored as given; nothing checks at this point that they
// exist.
const OptionRow kAutomationOptions[] = {
    {"--headless", nullptr, "run without a window (software drawing, virtual clock)",
     [](const std::string&, Options& o, std::string&) { return o.headless = true; }},
    {"--script", "FILE", "play an automation script (wait, tap, drag, shot, dump, quit)",
     [](const std::string& v, Options& o, std::string&) { o.script = v; return true; }},
    {"--trace", "FILE", "write what happens as JSON lines",
     [](const std::string& v, Options& o, std::string&) { o.trace = v; return true; }},
    {"--seconds", "S", "end after S seconds of game time",
     [](const std::string& v, Options& o, std::string& e) {
       // parseDouble() writes o.seconds before the range is tested, so a refused value may already
       // be in `o`; the false result is what stops the caller from using it. "1e3" is accepted and
       // means 1000.
       if (parseDouble(v, o.seconds) && o.seconds > 0 && o.seconds <= 1e7) return true;
       e = "--seconds takes a positive number of seconds, not '" + v + "'";
       return false;
     }},
    {"--writable-dir", "DIR", "where settings, the parents' file and the photo are kept",
     [](const std::string& v, Options& o, std::string&) { o.writableDir = v; return true; }},
    {"--assets", "DIR", "look for pictures and sounds here first",
     [](const std::string& v, Options& o, std::string&) { o.assetsDir = v; return true; }},
    {"--monkey", "SEED[:EVENTS]", "play random touches and print what happened", applyMonkey},
};

// The switches return the value of their assignment, which is true, so one expression both sets
// the flag and reports success. The "-h" after the first lambda fills the row's `alias`.
const OptionRow kInformationOptions[] = {
    {"--help", nullptr, "show this help",
     [](const std::string&, Options& o, std::string&) { return o.help = true; }, "-h"},
    {"--version", nullptr, "show the version",
     [](const std::string&, Options& o, std::string&) { return o.version = true; }},
    {"--man", nullptr, "print this help as a manual page",
     [](const std::string&, Options& o, std::string&) { return o.man = true; }},
};
// clang-format on

struct OptionGroup {
  const char* title;
  const OptionRow* begin;
  // One past the last row, so begin == end would be an empty group.
  const OptionRow* end;
};
// The row count is deduced from the array, so adding a row to a table needs no other change for
// the parser and the help to see it.
template <size_t N>
constexpr OptionGroup group(const char* title, const OptionRow (&rows)[N]) {
  return {title, rows, rows + N};
}
// The order here is the order of the help sections. A new table has to be listed here, or neither
// findOption() nor the help will know its rows.
const OptionGroup kOptionGroups[] = {
    group("Parents' options (also in the parents' file; the command line wins)", kParentsOptions),
    group("Window", kWindowOptions),
    group("Automation and testing", kAutomationOptions),
    group("Information", kInformationOptions),
};

// Matches the whole argument only: "--size=800x600" and shortened flags are unknown options. The
// row returned lives in a static table and stays valid; null means no match.
const OptionRow* findOption(const std::string& arg) {
  for (const OptionGroup& g : kOptionGroups)
    for (const OptionRow* row = g.begin; row != g.end; ++row)
      if (arg == row->flag || (row->alias && arg == row->alias)) return row;
  return nullptr;
}

// Three shapes are used: a term with its text, an empty term for one more line under the entry
// above, and `paragraph` for running text without a term. Both printers test `paragraph` first,
// since paragraphs have an empty term as well.
struct HelpEntry {
  std::string term;
  std::string what;
  bool paragraph = false;
};
struct HelpSection {
  std::string title;
  std::vector<HelpEntry> entries;
};

// Has no full stop: usageText() adds its own, and the NAME line of the manual page goes without.
const char* kSummary = "look after newborn twins through one day";
const char* kDescription =
    "Twin Day is a touch game for young children: look after newborn twins, a girl and a "
    "boy, through one day: bath, clothes, food, toys, bedtime, a photo of them asleep and "
    "a framed certificate with that photo. No reading needed; a mouse works as a finger.";

// Builds the sections afresh on each call, as plain text; wrapping and escaping are left to the
// two printers.
std::vector<HelpSection> helpSections() {
  std::vector<HelpSection> sections;
  for (const OptionGroup& g : kOptionGroups) {
    HelpSection section{g.title, {}};
    for (const OptionRow* row = g.begin; row != g.end; ++row) {
      std::string term = row->flag;
      if (row->argument) term += std::string(" ") + row->argument;
      section.entries.push_back({term, row->what});
      // The row is recognised by its function, not its flag, so renaming the option keeps the
      // list. The first preset comes out as "ipad (1024x768, tablet (the design size))".
      if (row->apply == applyDevice)  // the devices it knows, one a line
        for (const DevicePreset& p : devicePresets())
          section.entries.push_back({"", std::string(p.name) + " (" + std::to_string(p.width) + "x" +
                                             std::to_string(p.height) + ", " + p.what + ")"});
    }
    sections.push_back(section);
  }

  sections.push_back({"Keys",
                      {{"F11", "toggles fullscreen (remembered; not in kiosk mode)"},
                       {"Ctrl+Alt+Q", "quits; the way out of kiosk mode"}}});

  // Unlike the option sections, this text is written by hand: a key added to parseParentsText()
  // has to be added here as well.
  sections.push_back(
      {"Parents' file",
       {{"", "parents.conf in the writable folder (--writable-dir; default "
             "$XDG_DATA_HOME/twinday, else ~/.local/share/twinday). One 'key = value' a "
             "line; lines starting with # are comments:", true},
        {"fullscreen = yes|no", "start fullscreen (the game updates this line)"},
        {"kiosk = yes|no", "start in kiosk mode"},
        {"photos = FOLDER", "as --photos; an absolute path or ~/folder"},
        {"host = yes|no", "no: as --no-host"},
        {"", "yes/no may also be true/false, on/off, 1/0. A line the game cannot use is "
             "skipped with one log line; the rest still count.", true}}});

  // Also written by hand; it has to follow findDataLayout() for the places and
  // parseJvmConfigText() for the keys of jvm.cfg.
  sections.push_back(
      {"Files",
       {{"PREFIX/share/twinday/assets", "the pictures and sounds"},
        {"PREFIX/share/twinday/classes", "the Java host's classes"},
        {"PREFIX/share/twinday/jvm.cfg",
         "Java VM settings: 'option = -X...' lines (VM options, in order) and "
         "'library = /path/libjvm.so' (another VM)"},
        {"PREFIX/share/twinday/demo-day.script", "the walk of the day played without a display"},
        {"WRITABLE/settings.xml", "the game's own settings"},
        {"WRITABLE/parents.conf", "the parents' options"}}});
  return sections;
}

// Wraps `text`, which starts at `column`, to `width` columns; continuation lines
// start at `column` too.
std::string wrap(const std::string& text, size_t column, size_t width) {
  std::string out, line;
  // Counts bytes from the left edge of the screen, so it starts at `column` rather than 0: the
  // caller has already filled that part of the first line.
  size_t used = column;
  size_t start = 0;
  while (start < text.size()) {
    size_t space = text.find(' ', start);
    std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
    start = space == std::string::npos ? text.size() : space + 1;
    // The 1 is the space before the word. At width 80 with 75 used, a four-letter word ends
    // exactly at 80 and stays, while a five-letter one would reach 81 and moves down. A word too
    // long for any line is still placed, alone, because an empty line is never broken.
    if (!line.empty() && used + 1 + word.size() > width) {
      out += line + "\n" + std::string(column, ' ');
      line.clear();
      used = column;
    }
    if (!line.empty()) {
      line += ' ';
      ++used;
    }
    line += word;
    used += word.size();
  }
  // The result always ends in a newline, even for empty text, so callers add none of their own.
  return out + line + "\n";
}

// roff: a leading dot or quote would be a request, a backslash an escape, and '-' in
// options must be a real minus so `man` searches and copies them right.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // Tested after the escaping, on the text's first character only. "\&" prints nothing but moves
  // the dot or quote away from the start of the line: ".5" becomes "\&.5".
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// ---- key = value lines -----------------------------------------------------------

std::string trim(const std::string& text) {
  // '\r' counts as blank so that files with Windows line ends read the same; without it "yes\r"
  // would not be a yes.
  size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = text.find_last_not_of(" \t\r");
  return text.substr(a, b - a + 1);
}

// Calls `use(key, value, why)` for each key = value line; a false return or a line
// without '=' counts as skipped. Returns how many were skipped; `problem` gets the
// first reason.
using LineUse = std::function<bool(const std::string& key, const std::string& value, std::string& why)>;
// One bad line never stops the rest. `problem` is left untouched when every line is used.
int forEachLine(const std::string& text, const LineUse& use, std::string& problem) {
  int bad = 0, number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; `start` then goes one past the
    // size, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank lines and comments are passed over, so the number reported matches the
    // one an editor shows.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::string why;
    // The first '=' splits the line, so "option = -Dkey=value" gives the key "option" and the
    // value "-Dkey=value".
    size_t eq = line.find('=');
    // Looked for before anything else, since a zero byte would cut the text short wherever it is
    // later used as a C string.
    if (line.find('\0') != std::string::npos) {
      why = "not text";
    } else if (eq == std::string::npos) {
      // Quoted text is cut to 40 bytes, here and in most messages below, to keep the log line
      // short.
      why = "no '=' in '" + line.substr(0, 40) + "'";
    } else if (use(trim(line.substr(0, eq)), trim(line.substr(eq + 1)), why)) {
      continue;
    }
    if (bad++ == 0) problem = "line " + std::to_string(number) + ": " + why;
  }
  return bad;
}

// Case matters: "Yes" is refused. `out` keeps its value when the word is not known, so a default
// set earlier survives.
bool parseYesNo(const std::string& value, bool& out) {
  // The comma makes the function return true after the assignment. The loop for "no" depends on
  // it, as returning the assignment alone would give false and read as a failure.
  for (const char* yes : {"yes", "true", "on", "1"})
    if (value == yes) return out = true, true;
  for (const char* no : {"no", "false", "off", "0"})
    if (value == no) return out = false, true;
  return false;
}

// A folder from the parents' file: absolute, or ~/… under $HOME. Never expanded by a
// shell; nothing but a leading "~/" is special.
bool parseFolder(const std::string& value, std::string& out) {
  if (value.size() >= 2 && value[0] == '~' && value[1] == '/') {
    const char* home = std::getenv("HOME");
    // A relative HOME would make the folder depend on the current directory, so "~/" is refused
    // then.
    if (!home || home[0] != '/') return false;
    out = (fs::path(home) / value.substr(2)).lexically_normal().string();
    return true;
  }
  // "~name/x" and plain relative paths such as "Pictures" end up here and are refused, with `out`
  // unchanged.
  if (value.empty() || value[0] != '/') return false;
  out = fs::path(value).lexically_normal().string();
  return true;
}

constexpr size_t kMaxConfigBytes = size_t{64} * 1024;  // a parent's file is a few lines

// Reads a small config file. Missing: false with `missing` set. Other failures: false
// with the reason.
bool readConfig(const std::string& path, std::string& text, bool& missing, std::string& why) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  missing = false;
  if (files.readFile(path, text, kMaxConfigBytes)) {
    // Some editors (Windows Notepad) start a UTF-8 file with a byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return true;
  }
  // Only ENOENT counts as missing. A file that exists but cannot be read must stay a different
  // case, because saveParentsFullscreen() writes a new file when told it is missing. `why` is
  // filled in both cases.
  missing = files.getLastErrorCode() == ENOENT;
  why = files.getLastError();
  return false;
}

}  // namespace

// ---- 1. Command line ---------------------------------------------------------------

const std::vector<DevicePreset>& devicePresets() {
  // Made on the first call and kept until the program ends, so callers may hold on to the
  // reference. The help lists the presets in this order.
  static const std::vector<DevicePreset> presets = {
      {"ipad", 1024, 768, "tablet (the design size)"},
      {"ipad-retina", 2048, 1536, "tablet, double resolution"},
      {"iphone5", 1136, 640, "wide phone, landscape"},
      {"iphone5-portrait", 640, 1136, "wide phone, portrait"},
      {"iphone5-points", 568, 320, "wide phone in points"},
      {"iphone4", 960, 640, "phone, landscape"},
  };
  return presets;
}

std::string usageText() {
  // `column` is where the explanations start, `width` the longest line.
  constexpr size_t column = 26, width = 80;
  std::string text = "Usage: twinday [options]\n";
  text += "Twin Day: " + std::string(kSummary) + ".\n";
  for (const HelpSection& section : helpSections()) {
    text += "\n" + section.title + ":\n";
    for (const HelpEntry& e : section.entries) {
      if (e.paragraph) {
        // The two spaces are already printed when wrap() begins, hence the column of 2.
        text += "  " + wrap(e.what, 2, width);
        continue;
      }
      if (e.term.empty()) {
        text += std::string(column, ' ') + wrap(e.what, column, width);
        continue;
      }
      std::string head = "  " + e.term;
      // At least one space must remain between term and text. "  --monkey SEED[:EVENTS]" is 24
      // long and gets two spaces; "  PREFIX/share/twinday/assets" is 29, so its text starts on the
      // next line.
      if (head.size() + 1 > column) {
        text += head + "\n" + std::string(column, ' ');
      } else {
        text += head + std::string(column - head.size(), ' ');
      }
      text += wrap(e.what, column, width);
    }
  }
  return text;
}

std::string manPage(const std::string& version) {
  // A line that starts with .\" is a roff comment and is not shown in the page.
  std::string page = ".\\\" Made by `twinday --man` from the --help text; edit host/Options.cpp instead.\n";
  page += ".TH TWINDAY 6 \"\" \"twinday " + roff(version) + "\" \"Games\"\n";
  page += ".SH NAME\ntwinday \\- " + roff(kSummary) + "\n";
  page += ".SH SYNOPSIS\n.B twinday\n[\\fIoptions\\fR]\n";
  page += ".SH DESCRIPTION\n" + roff(kDescription) + "\n";
  for (const HelpSection& section : helpSections()) {
    // A title without " (" gives npos, and substr() then returns all of it, so the test below
    // finds the two equal.
    std::string title = section.title.substr(0, section.title.find(" ("));
    page += ".SH \"" + roff(title) + "\"\n";
    if (title != section.title) {  // "(also in …)" becomes a sentence under the heading
      // Skips the " (" after the short title and drops the closing bracket: 2 + 1 are the 3
      // characters taken off the length. This needs a title with a bracketed part to end in ")"
      // with something inside.
      std::string aside = section.title.substr(title.size() + 2, section.title.size() - title.size() - 3);
      // toupper() is undefined for negative values, which a plain char can hold, hence the cast to
      // unsigned char first.
      aside[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(aside[0])));
      page += roff(aside) + ".\n";
    }
    for (const HelpEntry& e : section.entries) {
      if (e.paragraph) {
        page += ".PP\n" + roff(e.what) + "\n";
        continue;
      }
      if (e.term.empty()) {  // one more line of the entry above
        page += ".br\n" + roff(e.what) + "\n";
        continue;
      }
      // Bold option or key, italic argument: "--photos DIR" → \fB\-\-photos\fR \fIDIR\fR.
      size_t space = e.term.find(' ');
      // Only real options are split into bold and italic; "fullscreen = yes|no" also has spaces
      // but stays bold as a whole. The term has a first character here, since empty ones were
      // dealt with above.
      bool option = e.term[0] == '-';
      page += ".TP\n";
      if (option && space != std::string::npos)
        page += "\\fB" + roff(e.term.substr(0, space)) + "\\fR \\fI" + roff(e.term.substr(space + 1)) + "\\fR\n";
      else
        page += "\\fB" + roff(e.term) + "\\fR\n";
      page += roff(e.what) + "\n";
    }
  }
  page += ".SH \"SEE ALSO\"\nThe README of the game's sources.\n";
  return page;
}

// Applies the arguments from left to right and stops at the first bad one. `out` then keeps what
// came before it, so a false result means `out` is only partly filled.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionRow* row = findOption(arg);
    if (!row) {
      error = "unknown option '" + arg + "'";
      return false;
    }
    std::string value;
    if (row->argument) {
      // A flag that takes a value cannot be the last argument.
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      // Moves `i` past the value, so the loop does not look it up as an option of its own.
      value = args[++i];
    }
    if (!row->apply(value, out, error)) return false;
  }
  return true;
}

// ---- 2. Parents' file --------------------------------------------------------------

int parseParentsText(const std::string& text, ParentsSettings& out, std::string& problem) {
  return forEachLine(
      text,
      [&](const std::string& key, const std::string& value, std::string& why) {
        // The three yes/no keys share one path through a pointer to their field; null means the
        // key is something else. A key given twice takes its last usable value, which
        // saveParentsFullscreen() has to allow for.
        bool* flag = key == "fullscreen" ? &out.fullscreen
                     : key == "kiosk"    ? &out.kiosk
                     : key == "host"     ? &out.host
                                         : nullptr;
        if (flag) {
          // Writes the field only for a known word, so a bad value leaves what was there before.
          if (parseYesNo(value, *flag)) return true;
          why = key + " takes yes or no, not '" + value.substr(0, 40) + "'";
          return false;
        }
        if (key == "photos") {
          if (parseFolder(value, out.photosDir)) return true;
          why = "photos takes an absolute folder or ~/folder, not '" + value.substr(0, 80) + "'";
          return false;
        }
        why = "unknown key '" + key.substr(0, 40) + "'";
        return false;
      },
      problem);
}

bool loadParentsFile(const std::string& path, ParentsSettings& out) {
  std::string text, why;
  bool missing = false;
  if (!readConfig(path, text, missing, why)) {
    // Having no file is normal and not logged: `out` keeps its defaults.
    if (missing) return true;
    engine::log("parents' file %s cannot be read (%s); using the defaults", path.c_str(), why.c_str());
    return false;
  }
  std::string problem;
  int bad = parseParentsText(text, out, problem);
  // False after this point means that some lines were skipped, not that `out` is useless: the good
  // lines are already in it.
  if (bad == 0) return true;
  engine::log("parents' file %s: %d line%s skipped, %s", path.c_str(), bad, bad == 1 ? "" : "s",
              problem.c_str());
  return false;
}

// Rewrites the one setting and keeps the parent's other lines and comments in their order.
bool saveParentsFullscreen(const std::string& path, bool fullscreen) {
  std::string text, why;
  bool missing = false;
  if (!readConfig(path, text, missing, why)) {
    if (!missing) {
      // Writing now would lose whatever the parent had in it.
      engine::log("parents' file %s cannot be read (%s); fullscreen not remembered", path.c_str(), why.c_str());
      return false;
    }
    // The second line mentions fullscreen but starts with '#', so the loop below does not take it
    // for the setting and the real line is added at the end.
    text =
        "# Twin Day — parents' options, one 'key = value' a line (see twinday --help).\n"
        "# fullscreen = yes|no, kiosk = yes|no, photos = /a/folder, host = yes|no\n";
  }
  std::string wanted = std::string("fullscreen = ") + (fullscreen ? "yes" : "no");
  std::string result;
  bool replaced = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    std::string bare = trim(line);
    size_t eq = bare.find('=');
    bool isFullscreen = !bare.empty() && bare[0] != '#' && eq != std::string::npos &&
                        trim(bare.substr(0, eq)) == "fullscreen";
    if (isFullscreen) {
      // parseParentsText() lets the last line win, so a duplicate left in place would undo the new
      // value at the next start.
      if (replaced) continue;  // one line says it; later duplicates would override it
      line = wanted;
      replaced = true;
    }
    // Adds the untrimmed line, so the parent's spacing stays. The newline is added even where the
    // last line had none, so a line appended afterwards starts on its own.
    result += line + "\n";
  }
  if (!replaced) result += wanted + "\n";
  std::error_code ec;
  // With an error code given, a failure here does not throw. The code itself is not looked at; the
  // result of the write is what the caller gets.
  fs::create_directories(fs::path(path).parent_path(), ec);
  return engine::FileUtils::getInstance().writeFileAtomically(path, result);
}

// Afterwards `fullscreen` and `kiosk` both hold a value, either from the command line or from the
// file or its defaults.
void applyParents(const ParentsSettings& parents, Options& options) {
  if (!options.fullscreen) options.fullscreen = parents.fullscreen;
  if (!options.kiosk) options.kiosk = parents.kiosk;
  if (options.photosDir.empty()) options.photosDir = parents.photosDir;
  // Works one way only: "host = no" turns the host off, but "host = yes" does not undo --no-host.
  if (!parents.host) options.noHost = true;
}

// Reads lines of the form XDG_PICTURES_DIR="$HOME/Pictures" without running a shell. The result is
// empty when no line fits.
std::string picturesDirFromUserDirs(const std::string& text, const std::string& home) {
  std::string found;
  std::istringstream lines(text);
  for (std::string raw; std::getline(lines, raw);) {
    std::string line = trim(raw);
    const std::string key = "XDG_PICTURES_DIR=";
    // rfind() with position 0 only tests the start of the line, so comments and the other folders'
    // entries drop out here.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // The length is tested first because a value that is a single quote mark would be both front
    // and back.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // Quotes and escapes inside are beyond what the desktop writes; such a line is passed over.
    if (value.find('"') != std::string::npos || value.find('\\') != std::string::npos) continue;
    if (value == "$HOME" || value == "$HOME/") continue;  // switched off
    if (value.rfind("$HOME/", 0) == 0) {
      if (home.empty()) continue;
      // Replaces the five characters of "$HOME" and leaves the slash: with home "/home/x",
      // "$HOME/Pictures" becomes "/home/x/Pictures".
      value.replace(0, 5, home);  // "$HOME/x" → home + "/x"
    }
    // An unusable entry is passed over without clearing `found`, so an earlier good one still
    // counts.
    if (value.empty() || value[0] != '/') continue;
    found = fs::path(value).lexically_normal().string();  // the last entry counts
  }
  return found;
}

// Goes from the most to the least specific: the chosen folder, the desktop's user-dirs.dirs,
// XDG_PICTURES_DIR from the environment, then "Pictures" in the home folder. The result is not
// checked for existence.
std::string picturesFolder(const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  std::string home;
  // A HOME that is unset or relative falls back to the user's entry in the password database; if
  // that is no better, `home` stays empty.
  if (const char* value = std::getenv("HOME"); value && value[0] == '/') home = value;
  else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home = pw->pw_dir;

  std::string config;
  if (const char* value = std::getenv("XDG_CONFIG_HOME"); value && value[0] == '/') config = value;
  else if (!home.empty()) config = home + "/.config";
  if (!config.empty()) {
    std::string text, why;
    bool missing = false;
    // A missing file is passed over silently, since many systems have none; one that exists but
    // cannot be read is logged. Either way the search goes on below.
    if (readConfig(config + "/user-dirs.dirs", text, missing, why)) {
      std::string folder = picturesDirFromUserDirs(text, home);
      if (!folder.empty()) return folder;
    } else if (!missing) {
      engine::log("pictures folder: %s/user-dirs.dirs cannot be read (%s); passed over", config.c_str(), why.c_str());
    }
  }
  if (const char* value = std::getenv("XDG_PICTURES_DIR"); value && value[0] == '/') return value;
  if (!home.empty()) return home + "/Pictures";
  // Reached only when no home folder is known and nothing else named a folder; the caller must be
  // ready for an empty result.
  return {};
}

// ---- 3. VM settings ----------------------------------------------------------------

int parseJvmConfigText(const std::string& text, JvmConfig& out, std::string& problem) {
  return forEachLine(
      text,
      [&](const std::string& key, const std::string& value, std::string& why) {
        if (key == "option") {
          // The length test refuses a lone "-". The value is kept as one option however many
          // spaces it holds; it is never split.
          if (value.size() < 2 || value[0] != '-') {
            why = "a VM option starts with '-', not '" + value.substr(0, 40) + "'";
            return false;
          }
          // createJavaHost() sets -Djava.class.path itself, from the class path it was given, and
          // a second one here would compete with it.
          if (value.rfind("-Djava.class.path", 0) == 0 || value == "-cp" || value == "-classpath") {
            why = "the class path is the game's own";
            return false;
          }
          out.options.push_back(value);
          return true;
        }
        if (key == "library") {
          if (value.empty() || value[0] != '/') {
            why = "library takes an absolute path, not '" + value.substr(0, 80) + "'";
            return false;
          }
          // A later library line replaces an earlier one, whereas option lines add up in the order
          // of the file.
          out.library = value;
          return true;
        }
        why = "unknown key '" + key.substr(0, 40) + "'";
        return false;
      },
      problem);
}

// Follows the rules of loadParentsFile(): a missing file is a success, and after skipped lines the
// usable ones are still in `out`.
bool loadJvmConfig(const std::string& path, JvmConfig& out) {
  std::string text, why;
  bool missing = false;
  if (!readConfig(path, text, missing, why)) {
    if (missing) return true;
    engine::log("Java VM settings %s cannot be read (%s); the VM starts without them", path.c_str(),
                why.c_str());
    return false;
  }
  std::string problem;
  int bad = parseJvmConfigText(text, out, problem);
  if (bad == 0) return true;
  engine::log("Java VM settings %s: %d line%s skipped, %s", path.c_str(), bad, bad == 1 ? "" : "s",
              problem.c_str());
  return false;
}

// ---- 4. Data layout ----------------------------------------------------------------

DataLayout findDataLayout(const fs::path& exeDir) {
  // For an executable in PREFIX/bin this is PREFIX/bin/../share/twinday, which is
  // PREFIX/share/twinday. The build folder has the same things beside the executable instead, and
  // those are tried first.
  const fs::path shared = exeDir / ".." / "share" / "twinday";
  auto first = [](std::initializer_list<fs::path> candidates, bool folder) -> std::string {
    // Errors such as an unreadable folder go in here instead of being thrown, and the candidate
    // then counts as not found.
    std::error_code ec;
    for (const fs::path& c : candidates)
      if (folder ? fs::is_directory(c, ec) : fs::is_regular_file(c, ec))
        return fs::weakly_canonical(c, ec).string();
    return {};
  };
  DataLayout layout;
  layout.assetsDir = first({exeDir / "assets", shared / "assets"}, true);
  // Only the assets folder gets a path when nothing was found, and that path may not exist. The
  // other three stay empty, which tells the caller that there is none.
  if (layout.assetsDir.empty()) layout.assetsDir = (exeDir / "assets").string();
  layout.classesDir = first({exeDir / "host" / "classes", shared / "classes"}, true);
  layout.jvmConfig = first({exeDir / "jvm.cfg", shared / "jvm.cfg"}, false);
  layout.demoScript = first({exeDir / "demo-day.script", shared / "demo-day.script"}, false);
  return layout;
}

// ---- 5. Kiosk keys -----------------------------------------------------------------

EventVerdict judgeEvent(const SDL_Event& event, bool kiosk) {
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    const SDL_Keysym& key = event.key.keysym;
    // Holds in and out of kiosk mode, with the left or the right Ctrl and Alt, and with other
    // modifiers held too. Only the press quits; the release is dropped so that it is not handled
    // as an ordinary key.
    if (key.sym == SDLK_q && (key.mod & KMOD_CTRL) && (key.mod & KMOD_ALT))
      return event.type == SDL_KEYDOWN ? EventVerdict::quit : EventVerdict::drop;
    // Drops both press and release, so the rest of the program sees neither half of the key.
    if (kiosk && key.sym == SDLK_F11) return EventVerdict::drop;
  }
  // Only the window's own close event is held back; an SDL_QUIT event does not match and is kept,
  // even in kiosk mode.
  if (kiosk && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
    return EventVerdict::drop;
  return EventVerdict::keep;
}

}  // namespace host
