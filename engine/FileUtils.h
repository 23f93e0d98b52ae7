// FileUtils — where files are found and how they are written.
//
// For: resolving asset names through the search path (an override folder first, then
// the built assets), the writable directory (settings, captures), reading whole files
// and replacing files atomically (temp file in the same folder, write, fsync, rename,
// fsync of the folder), so a crash or a full disk never leaves a half-written file.
// Not for: decoding pictures (Image in Texture.h) or sounds (Audio), nor caching file
// contents.
// Threading: main thread only (the search path and the last error are shared state),
// except readRegularFile() and writeAtomically().
// Units: paths are UTF-8 byte strings; a directory returned by this module always ends
// with '/', so callers append a file name directly.
//
// Failure reporting: functions that can fail return bool (or an empty string) and
// leave the reason in getLastError(). fullPathForFilename() and the writers also log;
// readFile() and the small helpers do not, because a missing optional file is not an
// error for every caller.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& getInstance();

  // ---- Search path -------------------------------------------------------------
  // Folders searched in order, e.g. {overrideDir, builtAssetsDir}. Empty entries are
  // skipped; each kept entry gets a trailing '/'. Setting the path forgets which names
  // were already reported missing. Default: empty (nothing is found).
  void setSearchPaths(const std::vector<std::string>& dirs);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  // "dir/name" for the first search folder holding a regular file `name`, or "" when
  // none does (logged once per name until the search path changes). Names that are
  // empty, absolute or contain a ".." component are refused the same way, so an asset
  // name can never reach outside its folders.
  std::string fullPathForFilename(const std::string& name);
  // The same search with each folder's `subfolder` (a picture set drawn for another
  // resolution, e.g. "2x") looked at just before the folder itself: "dir/subfolder/name",
  // or "" when a folder holds `name` itself first (or none holds it) — never logged:
  // callers fall back to fullPathForFilename(). `lacking` tells that the folder holding
  // the name has that subfolder without it (a set that is installed but incomplete).
  std::string fullPathInSubfolder(const std::string& name, const std::string& subfolder, bool& lacking);

  // ---- Writable directory ------------------------------------------------------
  // Default: $XDG_DATA_HOME/twinday/ when XDG_DATA_HOME is an absolute path, else
  // ~/.local/share/twinday/. An empty `dir` goes back to the default. The folder is
  // created on demand (like mkdir -p), not here.
  void setWritablePath(const std::string& dir);
  // The writable directory with a trailing '/', created if missing. When it cannot be
  // created the path is still returned (writes into it will then fail and log) and the
  // reason is logged once per path.
  std::string getWritablePath();
  // True when the writable directory exists (creating it if needed) and is writable.
  bool isWritablePathUsable();
  static std::string getDefaultWritablePath();

  // ---- Whole files ------------------------------------------------------------
  static constexpr size_t kDefaultMaxReadBytes = size_t{256} << 20;  // 256 MiB
  // Reads the whole file into `out`. False (out emptied, reason in getLastError() and
  // getLastErrorCode(), e.g. ENOENT) when it cannot be opened or read, is a directory,
  // or is larger than maxBytes (EFBIG).
  // Only regular files are read: a FIFO, socket or device (a user may put one where a
  // file is expected) is refused at once with EINVAL and "not a regular file", without
  // waiting for it.
  bool readFile(const std::string& path, std::string& out,
                size_t maxBytes = kDefaultMaxReadBytes);
  // The same read for any thread: touches no shared state; the reason goes to
  // `errorCode` and `error` ("path: reason") instead of getLastError().
  static bool readRegularFile(const std::string& path, std::string& out, size_t maxBytes, int& errorCode,
                              std::string& error);
  static constexpr const char* kNotRegularFile = "not a regular file";

  // Fills the temporary file; returns false to abandon the write.
  using Writer = std::function<bool(std::FILE* file)>;
  // Replaces `path` atomically: a temporary file ".<name>.tmp-XXXXXX" in the same
  // folder is written, flushed and fsynced, then renamed over `path`, then the folder
  // is fsynced. On any failure before the rename the temporary file is removed, the old
  // file is left untouched, the reason (errno text) is logged and false is returned.
  // The folder must exist. New files get mode 0666 less the umask.
  // Only a regular file is ever replaced: when `path` is a symbolic link the write goes
  // to the file the link leads to (atomically there, the link stays a link), and a
  // FIFO, device, socket or folder at the end of it is refused (see writeTarget()).
  bool writeFileAtomically(const std::string& path, std::string_view bytes);
  bool writeFileAtomically(const std::string& path, const Writer& writer);

  // The same write for other threads: it logs nothing and touches no shared state, but
  // returns what writeFileAtomically() would have logged, for the caller to log on the
  // main thread.
  struct AtomicWrite {
    bool ok = false;
    int errorCode = 0;
    std::string error;    // as getLastError() would say it
    std::string logLine;  // the line to log; a warning when ok
  };
  static AtomicWrite writeAtomically(const std::string& path, const Writer& writer, bool failForTesting);

  // Where a write of `path` lands: `path` itself, or the end of its chain of symbolic
  // links (a relative link is taken from its own folder), when nothing or a regular
  // file is there. Empty, with `errorCode` and `error` ("path: reason"), when something
  // else is: a folder (EISDIR), a FIFO, device or socket (EINVAL, kNotRegularFile), a
  // loop of links (ELOOP). Thread-safe; logs nothing.
  static std::string writeTarget(const std::string& path, int& errorCode, std::string& error);

  // True for a name writeAtomically() gives its temporary files (".<name>.tmp-XXXXXX").
  static bool isAtomicWriteTemporary(std::string_view fileName);
  // Removes the regular files directly in `dir` whose names `isOurs` accepts and that
  // were last changed more than `minAgeSeconds` ago: what a killed write left behind
  // (a newer one may belong to a write still going on in another copy of the game).
  // Symbolic links and folders are never touched. Logs one line when it removed
  // anything; returns how many it removed.
  static size_t removeStaleFiles(const std::string& dir, const std::function<bool(std::string_view)>& isOurs,
                                 double minAgeSeconds);

  // Small helpers; false with the reason in getLastError(), nothing logged.
  static bool isFileExist(const std::string& path);       // a regular file
  static bool isDirectoryExist(const std::string& path);
  bool createDirectories(const std::string& dir);          // mkdir -p, mode 0755
  bool renameFile(const std::string& from, const std::string& to);
  bool removeFile(const std::string& path);

  const std::string& getLastError() const { return lastError_; }
  int getLastErrorCode() const { return lastErrorCode_; }

  // Tests: while on, every atomic write fails as if the disk were full (ENOSPC) after
  // the temporary file was created and written, exercising the clean-up path.
  void setWriteFailureForTesting(bool fail) { failWritesForTesting_ = fail; }
  bool writeFailureForTesting() const { return failWritesForTesting_; }

 private:
  FileUtils() = default;
  void setError(int code, const std::string& what);
  bool ensureWritablePath();

  std::vector<std::string> searchPaths_;
  std::unordered_set<std::string> reportedNames_;
  std::string writablePath_;  // with trailing '/'; empty until first asked
  std::string writablePathReported_;
  std::string lastError_;
  int lastErrorCode_ = 0;
  bool failWritesForTesting_ = false;
};

}  // namespace engine
