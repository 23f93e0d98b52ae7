// Options — the launcher's command line, the parents' file and where the installed
// game keeps its data.
//
//   twinday [--fullscreen | --windowed] [--kiosk | --no-kiosk] [--photos DIR] [--no-host]
//           [--size WxH | --device NAME] [--headless] [--script FILE] [--trace FILE]
//           [--seconds S] [--writable-dir DIR] [--assets DIR] [--monkey SEED[:EVENTS]]
//           [--help] [--version] [--man]
//
// Sections:
//   1. Command line   parseOptions(), usageText(), manPage() — one table feeds all three
//   2. Parents' file  "parents.conf" in the writable folder, key = value lines
//   3. VM settings    "jvm.cfg" beside the data, options for the Java host
//   4. Data layout    build tree or installed prefix, found from the executable's folder
//   5. Kiosk keys     which SDL events the launcher keeps, drops or turns into a quit
//
// Nothing here exits, prints or touches a shell: parsers return false (or count bad
// lines) with a one-line reason and the caller decides; file values are used as plain
// paths and VM options only. Main thread only.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// ---- 1. Command line ---------------------------------------------------------------

struct DevicePreset {
  const char* name;
  int width;
  int height;
  const char* what;
};
// The window sizes the game knows (phones and tablets, in points).
const std::vector<DevicePreset>& devicePresets();

struct Options {
  bool headless = false;
  bool noHost = false;
  bool help = false;
  bool version = false;
  bool man = false;          // --man: print the manual page (roff) and stop
  std::string script;
  std::string trace;
  std::string writableDir;
  std::string assetsDir;
  double seconds = 0;  // 0: no limit
  int width = 1024;
  int height = 768;
  bool monkey = false;
  unsigned long monkeySeed = 0;
  long monkeyEvents = 2000;
  // Parents' options. Unset (nullopt / empty): the parents' file decides, then the
  // default (windowed, no kiosk, the host's photo folder).
  std::optional<bool> fullscreen;  // --fullscreen / --windowed, remembered in the file
  std::optional<bool> kiosk;       // --kiosk / --no-kiosk
  std::string photosDir;           // --photos DIR, made absolute against the current folder
};

// False with a one-line reason for unknown options and bad values.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The --help text.
std::string usageText();
// The same text as a man page in section 6 (roff), for `man twinday`.
std::string manPage(const std::string& version);

// ---- 2. Parents' file --------------------------------------------------------------
//
// "parents.conf" in the writable folder; one `key = value` a line, blank lines and
// lines starting with '#' are skipped, spaces around key and value do not count:
//   fullscreen = yes|no        (also written by the game: --fullscreen, --windowed, F11)
//   kiosk      = yes|no
//   photos     = /a/folder     (absolute, or ~/folder; photos go into its "Twin Day")
//   host       = yes|no        (no: as --no-host)
// yes/no may also be true/false, on/off, 1/0. A line the game cannot use (no '=',
// unknown key, bad value) is skipped and its key keeps its default; the file as a whole
// costs at most one log line. The command line always wins over the file.

inline constexpr const char* kParentsFileName = "parents.conf";

struct ParentsSettings {
  bool fullscreen = false;
  bool kiosk = false;
  bool host = true;
  std::string photosDir;  // empty: the desktop's pictures folder (picturesFolder())
};

// Reads the lines of `text` into `out` (which keeps its values for keys not given).
// Returns the number of lines skipped; `problem` describes the first of them
// ("line 3: unknown key 'fulscreen'").
int parseParentsText(const std::string& text, ParentsSettings& out, std::string& problem);
// Reads the file at `path` into `out`. A missing file gives the defaults silently and
// true; an unreadable, oversized or partly bad file logs one line and returns false
// (the good lines still count).
bool loadParentsFile(const std::string& path, ParentsSettings& out);
// Writes `fullscreen = yes|no` into the file, replacing the line that was there and
// keeping every other line (a parent's comments, a line we could not read) as it was;
// a missing file is created with a short commented header. Atomic; false (logged) when
// the write fails.
bool saveParentsFullscreen(const std::string& path, bool fullscreen);
// Fills what the command line left unset from the file.
void applyParents(const ParentsSettings& parents, Options& options);

// The folder whose "Twin Day" subfolder gets the photos, decided once for the run and
// handed to the Java host: the parents' choice (`chosen`: --photos or photos =), else
// XDG_PICTURES_DIR in the desktop's "user-dirs.dirs" ($XDG_CONFIG_HOME, else
// ~/.config; it holds the folder's localised name), else $XDG_PICTURES_DIR, else
// $HOME/Pictures. Only absolute folders count; a user-dirs entry that is $HOME itself
// (the desktop's way of switching the folder off) or a file that cannot be read is
// passed over. $HOME, when unset or relative, is the password database's home.
std::string picturesFolder(const std::string& chosen);
// The XDG_PICTURES_DIR of a user-dirs.dirs text ("$HOME/…" or an absolute path, in
// double quotes), or "" when it has none that counts.
std::string picturesDirFromUserDirs(const std::string& text, const std::string& home);

// ---- 3. VM settings ----------------------------------------------------------------
//
// "jvm.cfg" beside the game's data, `key = value` lines as above:
//   option  = -Xmx64m          a Java VM option (one a line, in order; must start with
//                              '-'; the class path is the game's and cannot be set)
//   library = /path/libjvm.so  the VM to load (absolute); absent: the one the game was
//                              built with, else $JAVA_HOME's, else libjvm.so by rpath

struct JvmConfig {
  std::string library;
  std::vector<std::string> options;
};
int parseJvmConfigText(const std::string& text, JvmConfig& out, std::string& problem);
// Missing file: nothing set, true. Bad lines: skipped, one log line, false.
bool loadJvmConfig(const std::string& path, JvmConfig& out);

// ---- 4. Data layout ----------------------------------------------------------------
//
// Each piece is looked for beside the executable first (the build tree), then in
// <exe>/../share/twinday (an installed prefix, whatever it is):
//   assets/           the built pictures and sounds      (build: assets/)
//   classes/          the Java host classes               (build: host/classes/)
//   jvm.cfg           the VM settings                     (build: jvm.cfg)
//   demo-day.script   the walk played without a display   (build: demo-day.script)

struct DataLayout {
  std::string assetsDir;   // always set: the build-tree folder when neither exists
  std::string classesDir;  // empty when neither exists
  std::string jvmConfig;   // empty when neither exists
  std::string demoScript;  // empty when neither exists
};
DataLayout findDataLayout(const std::filesystem::path& exeDir);

// ---- 5. Kiosk keys -----------------------------------------------------------------

enum class EventVerdict { keep, drop, quit };
// Ctrl+Alt+Q quits, always. In kiosk mode F11 (leaving fullscreen) and the window
// manager's close are dropped; SDL_QUIT itself (SIGTERM at log-out, Ctrl-C in a
// terminal) is kept so the game still ends when the session does.
EventVerdict judgeEvent(const SDL_Event& event, bool kiosk);

}  // namespace host
