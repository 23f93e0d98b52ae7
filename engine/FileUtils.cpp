/*
 * Finds files by name along an ordered list of folders, picks and creates the writable directory,
 * and reads or replaces whole files. Lookups first pass a name check, then try the folders in
 * order. A write goes to a temporary file beside its target and is renamed over it, so readers see
 * the old content or the new. The workers that read and write report through their arguments or
 * result, and thin wrappers turn that into the shared last error and log lines. Lookup failures
 * and an uncreatable writable directory are logged once, not on every call.
 */
#include "engine/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"

namespace engine {
namespace {

// An empty string stays empty; adding a slash would turn it into the root folder.
std::string withTrailingSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Why a name may not go through the search path, or nullptr when it may.
const char* refusalReason(const std::string& name) {
  if (name.empty()) return "empty file name";
  if (name.find('\0') != std::string::npos) return "file name contains a NUL byte";
  if (name.front() == '/') return "absolute file name";
  // Checks whole components between slashes: "a/../b" is split into "a", ".." and "b" and refused,
  // while "a..b" or "..." passes.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2)
      return "file name leaves its folder (\"..\")";
    start = end + 1;
  }
  return nullptr;
}

// Takes HOME only when it is absolute, then the user's passwd entry under the same condition.
// Empty when neither serves, which sends the default writable path to a folder relative to the
// working directory.
std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return {};
}

// Worked out once as the program starts, before any thread: reading the umask means
// setting it for a moment, which must not race with a file being created elsewhere.
const mode_t kNewFileMode = [] {
#ifdef __EMSCRIPTEN__
  // The browser's file system reports a umask of 0777, which would leave every file
  // unreadable; its files are the page's own in any case.
  return static_cast<mode_t>(0644);
#else
  mode_t mask = umask(0);
  umask(mask);
  // With a umask of 022 this gives 0666 & ~022 = 0644, the mode a plainly created file would get.
  return static_cast<mode_t>(0666 & ~mask);
#endif
}();

}  // namespace

FileUtils& FileUtils::getInstance() {
  // Never destroyed: settings may still be flushed from an exit handler.
  static FileUtils* instance = new FileUtils();
  return *instance;
}

// Successful calls here do not clear the error, so it means something only right after a call that
// failed.
void FileUtils::setError(int code, const std::string& what) {
  lastErrorCode_ = code;
  lastError_ = what;
}

// ---- Search path ----------------------------------------------------------------

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
  searchPaths_.clear();
  for (const std::string& dir : dirs)
    if (!dir.empty()) searchPaths_.push_back(withTrailingSlash(dir));
  // With new folders a name may resolve differently, so one still missing is logged again with the
  // new list.
  reportedNames_.clear();
}

// The first folder holding a regular file of that name wins. Every failure sets the last error,
// but the log line comes once per name until the search paths are set again.
std::string FileUtils::fullPathForFilename(const std::string& name) {
  if (const char* reason = refusalReason(name)) {
    setError(EINVAL, std::string(reason) + ": " + name);
    if (reportedNames_.insert(name).second)
      log("file refused: %s (%s)", name.c_str(), reason);
    return {};
  }
  for (const std::string& dir : searchPaths_) {
    std::string path = dir + name;
    if (isFileExist(path)) return path;
  }
  setError(ENOENT, "not found: " + name);
  if (reportedNames_.insert(name).second) {
    std::string searched;
    for (const std::string& dir : searchPaths_) searched += (searched.empty() ? "" : ", ") + dir;
    log("file not found: %s (searched: %s)", name.c_str(),
        searched.empty() ? "no search path set" : searched.c_str());
  }
  return {};
}

// Silent variant of the lookup: it neither logs nor sets the last error. With folders A/ and B/, a
// plain A/x.png ends the search even if B/ has the subfolder's copy; `lacking` then tells whether
// A/ has that subfolder but not this file in it. When nothing is found anywhere, `lacking` stays
// false.
std::string FileUtils::fullPathInSubfolder(const std::string& name, const std::string& subfolder,
                                           bool& lacking) {
  lacking = false;
  if (refusalReason(name) || refusalReason(subfolder)) return {};
  for (const std::string& dir : searchPaths_) {
    std::string folder = dir + subfolder + "/";
    if (isFileExist(folder + name)) return folder + name;
    // A plain picture in an earlier folder (one put first to replace ours) wins over a
    // later folder's 2x one.
    if (isFileExist(dir + name)) {
      lacking = isDirectoryExist(folder);
      return {};
    }
  }
  return {};
}

// ---- Writable directory ---------------------------------------------------------

std::string FileUtils::getDefaultWritablePath() {
  // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + "twinday/";
  std::string home = homeDirectory();
  if (!home.empty()) return withTrailingSlash(home) + ".local/share/twinday/";
  return "./twinday-data/";
}

// An empty `dir` drops the choice, and the next ensureWritablePath() falls back to the default.
void FileUtils::setWritablePath(const std::string& dir) {
  if (dir.empty()) {
    writablePath_.clear();
    return;
  }
  // Made absolute now, so a later change of the working directory cannot move it.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
  writablePath_ = withTrailingSlash(ec ? dir : absolute.string());
}

// Chooses the default on first need and creates the directory if it is absent. Creation is tried
// again on each call, so a folder that becomes possible later is picked up; the failure is logged
// once for the same path.
bool FileUtils::ensureWritablePath() {
  if (writablePath_.empty()) {
    writablePath_ = getDefaultWritablePath();
    if (writablePath_.front() != '/')
      log("no home directory: the writable directory is %s", writablePath_.c_str());
  }
  if (isDirectoryExist(writablePath_)) return true;
  if (createDirectories(writablePath_)) return true;
  if (writablePathReported_ != writablePath_) {
    writablePathReported_ = writablePath_;
    log("cannot create the writable directory: %s", lastError_.c_str());
  }
  return false;
}

// Returns the path even when the directory could not be created; isWritablePathUsable() is the
// call that tells.
std::string FileUtils::getWritablePath() {
  ensureWritablePath();
  return writablePath_;
}

bool FileUtils::isWritablePathUsable() {
  if (!ensureWritablePath()) return false;
  // Creating or renaming an entry in a directory needs both write and search permission on it,
  // hence the two flags.
  if (access(writablePath_.c_str(), W_OK | X_OK) != 0) {
    setError(errno, writablePath_ + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// ---- Whole files ----------------------------------------------------------------

bool FileUtils::isFileExist(const std::string& path) {
  // stat() follows symbolic links, so a link to a regular file counts as existing and a dangling
  // one does not.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    setError(ec.value(), dir + ": " + ec.message());
    return false;
  }
  // The result is checked on disk as well, so something other than a directory at this path cannot
  // pass as success.
  if (!isDirectoryExist(dir)) {
    setError(ENOTDIR, dir + ": not a directory");
    return false;
  }
  return true;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    setError(errno, from + " -> " + to + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool FileUtils::removeFile(const std::string& path) {
  if (unlink(path.c_str()) != 0) {
    setError(errno, path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool FileUtils::readFile(const std::string& path, std::string& out, size_t maxBytes) {
  int code = 0;
  std::string error;
  if (readRegularFile(path, out, maxBytes, code, error)) return true;
  setError(code, error);
  return false;
}

// Leaves the object's last error alone and reports through `errorCode` and `error`, which
// readFile() then records. On failure `out` is empty, never a partial file.
bool FileUtils::readRegularFile(const std::string& path, std::string& out, size_t maxBytes, int& errorCode,
                                std::string& error) {
  out.clear();
  auto fail = [&](int code, const std::string& why) {
    errorCode = code;
    error = path + ": " + why;
    out.clear();
    return false;
  };
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever,
  // and a device may do anything. Only regular files are read; for them the flag
  // changes nothing.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(errno, std::strerror(errno));
  // Closes the descriptor on every return below, early failures included.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(errno, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail(EISDIR, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(EINVAL, kNotRegularFile);
  // Refuses an oversized file before reading any of it. The check in the loop covers a file that
  // grows, or whose reported size is too small.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return fail(EFBIG, "larger than " + std::to_string(maxBytes) + " bytes");
  out.reserve(static_cast<size_t>(st.st_size));
  // Read to the end rather than trusting st_size: the file may change under us.
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal can interrupt read() before any data arrives; that is no failure, so the read is
      // repeated.
      if (errno == EINTR) continue;
      return fail(errno, std::strerror(errno));
    }
    // Tested before appending, so `out` never exceeds the limit. With a limit of 100000, a first
    // read of 65536 is kept, and a second of 40000 would make 105536 and fails.
    if (out.size() + static_cast<size_t>(n) > maxBytes)
      return fail(EFBIG, "larger than " + std::to_string(maxBytes) + " bytes");
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Matches the names writeAtomically() makes: a dot, the file name, ".tmp-" and six letters or
// digits. For ".save.tmp-a1B2c3", 16 characters long, the middle is looked for at 16 - 6 - 5 = 5.
// The pattern must stay in step with the template there.
bool FileUtils::isAtomicWriteTemporary(std::string_view name) {
  constexpr std::string_view kMiddle = ".tmp-";
  constexpr size_t kRandom = 6;  // mkostemp's XXXXXX
  if (name.size() < 1 + 1 + kMiddle.size() + kRandom || name[0] != '.') return false;
  size_t middle = name.size() - kRandom - kMiddle.size();
  if (name.substr(middle, kMiddle.size()) != kMiddle) return false;
  std::string_view random = name.substr(name.size() - kRandom);
  return std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

size_t FileUtils::removeStaleFiles(const std::string& dir, const std::function<bool(std::string_view)>& isOurs,
                                   double minAgeSeconds) {
  DIR* folder = opendir(dir.c_str());
  if (!folder) return 0;  // no folder, nothing left behind
  const time_t now = time(nullptr);
  size_t removed = 0;
  std::string failures;
  while (const dirent* entry = readdir(folder)) {
    std::string_view name = entry->d_name;
    if (!isOurs(name)) continue;
    struct stat st;
    // Looks at the entry itself without following links, so a symbolic link with a matching name
    // is skipped, as is a folder.
    if (fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A young file may belong to a write still in progress; one exactly `minAgeSeconds` old is
    // kept too.
    if (difftime(now, st.st_mtime) <= minAgeSeconds) continue;
    if (unlinkat(dirfd(folder), entry->d_name, 0) == 0) ++removed;
    else if (failures.empty()) failures = std::string(name) + ": " + std::strerror(errno);
  }
  closedir(folder);
  if (removed > 0) log("removed %zu temporary file%s left by an interrupted write in %s", removed,
                       removed == 1 ? "" : "s", dir.c_str());
  if (!failures.empty()) log("cannot remove a stale temporary file in %s (%s)", dir.c_str(), failures.c_str());
  return removed;
}

bool FileUtils::writeFileAtomically(const std::string& path, std::string_view bytes) {
  return writeFileAtomically(path, [bytes](std::FILE* file) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  });
}

// Logs whenever the result carries a line, which can happen on success too, when only the folder
// sync failed.
bool FileUtils::writeFileAtomically(const std::string& path, const Writer& writer) {
  AtomicWrite result = writeAtomically(path, writer, failWritesForTesting_);
  if (!result.ok) setError(result.errorCode, result.error);
  if (!result.logLine.empty()) log("%s", result.logLine.c_str());
  return result.ok;
}

// Follows a chain of symbolic links by hand to the path that rename() must replace, since renaming
// onto a link would replace the link itself. A path that does not exist yet is a valid answer, so
// a new file, or the missing end of a link, can be created. Empty means failure, with the reason
// in `error`.
std::string FileUtils::writeTarget(const std::string& path, int& errorCode, std::string& error) {
  auto fail = [&](int code, const std::string& why) {
    errorCode = code;
    error = path + ": " + why;
    return std::string();
  };
  std::string target = path;
  for (int links = 0; links <= 40; ++links) {  // Linux's own limit on a chain of links
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) return errno == ENOENT ? target : fail(errno, std::strerror(errno));
    if (S_ISREG(st.st_mode)) return target;
    if (S_ISDIR(st.st_mode)) return fail(EISDIR, std::strerror(EISDIR));
    if (!S_ISLNK(st.st_mode)) return fail(EINVAL, kNotRegularFile);
    // The extra byte reveals truncation: for a 10-byte link the buffer holds 11, and a result of
    // 11 means it grew since lstat(). Some file systems report size 0 for links, so 255 is assumed
    // there.
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t length = readlink(target.c_str(), link.data(), link.size());
    if (length < 0) return fail(errno, std::strerror(errno));
    if (static_cast<size_t>(length) >= link.size()) return fail(ENAMETOOLONG, "the link changed while read");
    link.resize(static_cast<size_t>(length));
    if (link.front() == '/') {
      target = link;
    } else {
      // A relative link counts from the folder holding the link, not from the working directory:
      // /a/link pointing to b/f leads to /a/b/f.
      std::string folder = std::filesystem::path(target).parent_path().string();
      target = folder.empty() ? link : (std::filesystem::path(folder) / link).string();
    }
  }
  return fail(ELOOP, std::strerror(ELOOP));
}

// The order matters: write, flush, fsync, close, rename, then sync the folder. The target is
// untouched until the rename, so any earlier failure leaves the old file as it was. Nothing is
// logged here; the caller gets the text in `logLine`.
FileUtils::AtomicWrite FileUtils::writeAtomically(const std::string& path, const Writer& writer,
                                                  bool failForTesting) {
  AtomicWrite result;
  // A link stays a link: the file it leads to is the one replaced.
  const std::string landing = writeTarget(path, result.errorCode, result.error);
  if (landing.empty()) {
    result.logLine = "cannot write " + result.error + "; nothing was written";
    return result;
  }
  std::filesystem::path target(landing);
  std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    result.errorCode = EINVAL;
    result.error = path + ": not a file path";
    result.logLine = "cannot write " + path + ": not a file path";
    return result;
  }
  std::string dir = target.parent_path().string();
  if (dir.empty()) dir = ".";
  // Placed in the target's own folder because rename() cannot move a file across file systems.
  std::string tempPath = dir + "/." + name + ".tmp-XXXXXX";

  int fd = mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) {
    int code = errno;
    result.errorCode = code;
    result.error = std::strerror(code);
    result.logLine = "cannot write " + path + ": cannot create a temporary file in " + dir + ": " + std::strerror(code);
    return result;
  }

  // From here on every failure removes the temporary file.
  auto fail = [&](const char* step, int code) {
    unlink(tempPath.c_str());
    result.errorCode = code;
    result.error = std::string(step) + ": " + std::strerror(code);
    result.logLine = "cannot write " + path + ": " + step + ": " + std::strerror(code) + "; the old file is unchanged";
    return result;
  };

  // mkostemp() creates the file readable and writable by its owner alone; the rename would carry
  // that mode over to the target.
  fchmod(fd, kNewFileMode);
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    int code = errno;
    close(fd);
    return fail("fdopen", code);
  }
  // Cleared so that a writer giving up without a system error is not blamed on an old errno; such
  // a case is reported as ECANCELED below.
  errno = 0;
  bool wrote = writer(file);
  int writeErrno = errno;
  // Data still in stdio's buffer can fail to reach the file even after the writer returned true,
  // so the flush decides.
  bool flushed = wrote && std::fflush(file) == 0 && !std::ferror(file);
  if (wrote && !flushed) writeErrno = errno;
  if (flushed && failForTesting) {
    flushed = false;
    writeErrno = ENOSPC;
  }
  if (!flushed) {
    std::fclose(file);
    if (!writeErrno) writeErrno = wrote ? EIO : ECANCELED;
    return fail(wrote ? "write" : "the writer gave up", writeErrno);
  }
  // The data must be on disk before the rename; otherwise a power loss could leave the new name
  // leading to incomplete content.
  if (fsync(fileno(file)) != 0) {
    int code = errno;
    std::fclose(file);
    return fail("fsync", code);
  }
  // The stream is gone even when fclose() fails, so only the temporary file is left to remove.
  if (std::fclose(file) != 0) return fail("close", errno);
  if (std::rename(tempPath.c_str(), landing.c_str()) != 0) return fail("rename", errno);
  result.ok = true;

  // The new content is in place; a failed folder sync only weakens durability.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || fsync(dirFd) != 0)
    result.logLine = "wrote " + path + " but could not sync its folder: " + std::strerror(errno);
  if (dirFd >= 0) close(dirFd);
  return result;
}

}  // namespace engine
