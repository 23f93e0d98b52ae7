// Settings — the game's small persistent key-value store (integers and booleans).
//
// For: the few values that outlive a run (first-run flag, sound preference). Values
// are typed; reading a key that is absent, or stored with the other type, gives the
// caller's default. Writes stay in memory until flush(); flush() and the exit handler
// (registered on first use, it flushes unsaved values when the process exits normally)
// replace the file atomically through FileUtils::writeFileAtomically.
// Not for: large or frequently changing data, strings, anything per frame.
// Threading: main thread only.
//
// File: "settings.xml" in the writable directory, read on first use:
//   <settings version="1"><int key="IsFirstAttttttt" value="1"/>
//                         <bool key="SoundOn" value="true"/></settings>
// Bad files never crash and never lose data:
//   - missing: defaults, silently;
//   - cannot be read at all (no read permission, a folder or a FIFO in its place — a
//     FIFO is never waited on —, an I/O error): one log line, defaults, and the file is
//     left where it is and never written over: flush() keeps the values in memory and
//     says so once;
//   - larger than kMaxFileBytes, empty, truncated, garbage, wrong root, bad version or
//     bad entries:
//     exactly one log line, every entry that could still be read is kept (and counts as
//     unsaved, so the next flush writes it back), and the file is moved aside to
//     "settings.xml.corrupt" (".corrupt.2", … when that exists) so the next flush
//     cannot destroy the evidence;
//   - a newer format version than ours: one log line, the keys we know are read, and
//     flush updates those keys in the file while keeping its version and everything
//     else in it.
// Every set emits a `setting` {key, value} trace event.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace pugi {
class xml_document;
}

namespace engine {

class Settings {
 public:
  static constexpr int kFormatVersion = 1;
  // A file of a few dozen keys is a few kilobytes; a larger one is not read at all.
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;  // 1 MiB
  static Settings& getInstance();

  int getIntegerForKey(const std::string& key, int defaultValue = 0);
  void setIntegerForKey(const std::string& key, int value);
  bool getBoolForKey(const std::string& key, bool defaultValue = false);
  // True when the key holds a value (of either type), read from the file or set.
  bool hasKey(const std::string& key);
  void setBoolForKey(const std::string& key, bool value);

  // Writes unsaved values. True when the file holds them afterwards (or nothing was
  // unsaved); false when the write failed (logged) — the values stay in memory, the
  // old file stays whole, and the next flush tries again.
  bool flush();
  bool hasUnsavedChanges() const { return dirty_; }

  // Reads the file now (first use does this by itself). False when the file existed
  // but could not be used as it was (logged once; defaults and readable keys are
  // kept). A missing file is not a failure. Unsaved values are discarded.
  bool load();

  // Uses another file (tests; an empty path goes back to the writable directory's
  // "settings.xml"). Forgets every value, saved or not; the file is read on next use.
  void setFilePath(const std::string& path);
  std::string getFilePath() const;

 private:
  struct Value {
    bool isBool = false;
    int integer = 0;
  };

  Settings();
  ~Settings();
  void ensureLoaded();
  bool set(const std::string& key, const Value& value);
  void readDocument(pugi::xml_document& document, const std::string& content, int& version, std::string& problem);
  std::string moveAside(const std::string& path);
  std::string serialize();

  std::string filePath_;  // empty: the writable directory's settings.xml
  std::map<std::string, Value> values_;
  std::set<std::string> mismatchReported_;  // keys read with the other type, logged
  // Set when the file came from a newer version: flush edits it instead of rewriting.
  std::unique_ptr<pugi::xml_document> newerDocument_;
  bool loaded_ = false;
  bool dirty_ = false;
  bool keepFile_ = false;      // the file could not be read: never written over
  bool keepReported_ = false;  // flush() said so once
};

}  // namespace engine
