/*
 * Keeps typed integers and booleans in a map in memory and mirrors them to one XML file. Every
 * read and write of a value first goes through ensureLoaded(), which reads the file once; setters
 * only change the map and mark it dirty, and flush() turns the map back into XML and replaces the
 * file. Loading sorts files into cases (missing, unreadable, damaged, newer format), and the flags
 * it leaves behind decide what a later flush may do: write, refuse, or edit the parsed document
 * that was kept. The dirty flag ties the two halves together, since both a setter and a repaired
 * load raise it.
 */
#include "engine/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace engine {
namespace {

constexpr const char* kRoot = "settings";
constexpr const char* kIntElement = "int";
constexpr const char* kBoolElement = "bool";

// The whole text must be a number: strtoll stops at the first character it cannot use, so "12x"
// leaves `end` on the x and is refused. errno is cleared first because strtoll sets it on overflow
// but never resets it.
bool parseInteger(const char* text, long long& out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return errno == 0 && *end == '\0';
}

// Parses into a wider type so the range can be checked before narrowing: "2147483648" is refused
// rather than wrapped to a negative number. `out` is written only on success.
bool parseInt32(const char* text, int& out) {
  long long wide = 0;
  if (!parseInteger(text, wide) || wide < INT_MIN || wide > INT_MAX) return false;
  out = static_cast<int>(wide);
  return true;
}

// Accepts exactly these two lowercase words; "1" or "True" counts as unreadable and leaves `out`
// as it was.
bool parseBool(const char* text, bool& out) {
  if (std::string_view(text) == "true") out = true;
  else if (std::string_view(text) == "false") out = false;
  else return false;
  return true;
}

// lstat does not follow links, so a dangling symbolic link still counts as a name already taken.
bool pathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

Settings::Settings() = default;
Settings::~Settings() = default;

Settings& Settings::getInstance() {
  // Never destroyed, so the exit handler below can still use it.
  static Settings* instance = [] {
    auto* settings = new Settings();
    std::atexit([] {
      Settings& s = Settings::getInstance();
      if (s.dirty_) s.flush();
    });
    return settings;
  }();
  return *instance;
}

std::string Settings::getFilePath() const {
  if (!filePath_.empty()) return filePath_;
  return FileUtils::getInstance().getWritablePath() + "settings.xml";
}

// Clearing `loaded_` is what makes the next access read the new file; load() then resets the
// remaining flags, such as `keepFile_`.
void Settings::setFilePath(const std::string& path) {
  filePath_ = path;
  values_.clear();
  mismatchReported_.clear();
  newerDocument_.reset();
  loaded_ = false;
  dirty_ = false;
}

void Settings::ensureLoaded() {
  if (!loaded_) load();
}

// ---- Reading ----------------------------------------------------------------

bool Settings::load() {
  values_.clear();
  newerDocument_.reset();
  // Set before the file is read, so a failed load counts as done and later accesses use the
  // defaults instead of reading and logging again.
  loaded_ = true;
  dirty_ = false;
  keepFile_ = false;
  keepReported_ = false;

  const std::string path = getFilePath();
  FileUtils& files = FileUtils::getInstance();
  std::string content;
  std::string problem;  // why the file cannot be used as it is; empty when it can
  if (!files.readFile(path, content, kMaxFileBytes)) {
    const int code = files.getLastErrorCode();
    if (code == ENOENT || code == ENOTDIR) return true;  // first run
    // A file that is too large takes the other route: it gets a `problem` and is moved aside like
    // a damaged one.
    if (code != EFBIG) {
      // Not read at all (no permission, a folder or a FIFO in its place, an I/O error):
      // the values in it may be good, so it is neither moved nor written over.
      keepFile_ = true;
      log("settings: %s cannot be read (%s); playing with the defaults and leaving the file as it is", path.c_str(),
          code == EINVAL ? FileUtils::kNotRegularFile : std::strerror(code));
      return false;
    }
    problem = "larger than the " + std::to_string(kMaxFileBytes) + " bytes a settings file may be";
  } else if (content.empty()) {
    problem = "the file is empty";
  }

  auto document = std::make_unique<pugi::xml_document>();
  int version = 0;
  // An oversized or empty file skips parsing, so `values_` stays empty and nothing is marked for
  // writing back.
  if (problem.empty()) readDocument(*document, content, version, problem);

  if (!problem.empty()) {
    std::string aside = moveAside(path);
    log("settings: %s is unusable (%s); kept the %zu entries still readable, the rest are "
        "defaults; %s%s",
        path.c_str(), problem.c_str(), values_.size(),
        aside.empty() ? "could not move it aside: " : "moved it to ",
        aside.empty() ? files.getLastError().c_str() : aside.c_str());
    // What could be saved from the old file is written back by the next flush (or at
    // exit), so it does not depend on the evidence file.
    dirty_ = !values_.empty();
    return false;
  }
  if (version > kFormatVersion) {
    log("settings: %s has format version %d, newer than ours (%d); reading the keys we "
        "know and keeping the rest of the file",
        path.c_str(), version, kFormatVersion);
    // Kept so that serialize() can edit this tree; for our own version the values alone are enough
    // to rebuild the file, and the document is dropped.
    newerDocument_ = std::move(document);
  }
  return true;
}

// Parses the file's text into values_: `version` gets its format version (0 when it
// has none), `problem` why it cannot be used as it is (left empty when it can).
void Settings::readDocument(pugi::xml_document& document, const std::string& content, int& version,
                            std::string& problem) {
  size_t badEntries = 0;
  // pugixml keeps the part of a broken document it parsed, so a truncated file
  // still gives back the entries before the cut.
  pugi::xml_parse_result parsed = document.load_buffer(content.data(), content.size());
  // Does not return here: the entries that were parsed are still collected below. Later checks set
  // `problem` only when it is empty, so the first cause found is the one logged.
  if (!parsed)
    problem = std::string("not valid XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) + ")";
  pugi::xml_node root = document.document_element();
  if (!root) {
    if (problem.empty()) problem = "no root element";
  } else if (std::string_view(root.name()) != kRoot) {
    if (problem.empty()) problem = std::string("root element is <") + root.name() + ">";
  } else {
    pugi::xml_attribute versionAttribute = root.attribute("version");
    if (!versionAttribute) {
      if (problem.empty()) problem = "no format version";
    } else if (!parseInt32(versionAttribute.value(), version) || version < 1) {
      if (problem.empty()) problem = std::string("bad format version \"") + versionAttribute.value() + "\"";
      // parseInt32 may already have stored a number such as 0 or -3, so it is put back to "none".
      // The entries are still read.
      version = 0;
    }
    const bool newer = version > kFormatVersion;
    for (pugi::xml_node entry : root.children()) {
      if (entry.type() != pugi::node_element) continue;
      std::string_view kind = entry.name();
      // pugixml gives an empty string, not null, for a missing attribute, so an entry without a
      // key or value simply fails the checks below.
      const char* key = entry.attribute("key").value();
      const char* text = entry.attribute("value").value();
      Value value;
      bool readable = *key != '\0';
      if (kind == kIntElement) {
        readable = readable && parseInt32(text, value.integer);
      } else if (kind == kBoolElement) {
        bool flag = false;
        readable = readable && parseBool(text, flag);
        value.isBool = true;
        value.integer = flag;
      } else {
        readable = false;
      }
      if (readable)
        values_[key] = value;
      else if (!newer)
        ++badEntries;  // a newer version may have kinds we do not know
    }
  }
  // One bad entry is enough to make the file unusable as it is: with nine good entries and one
  // bad, load() keeps the nine, moves the file aside and marks them unsaved.
  if (problem.empty() && badEntries > 0)
    problem = std::to_string(badEntries) + " unreadable entr" + (badEntries == 1 ? "y" : "ies");
}

// Tries ".corrupt", then ".corrupt.2", ".corrupt.3" and so on until a name is free. Returns the
// new path, or an empty string when the rename failed.
std::string Settings::moveAside(const std::string& path) {
  FileUtils& files = FileUtils::getInstance();
  std::string aside;
  for (int n = 1; n <= 99; ++n) {  // when all are taken, the last name is reused
    aside = path + ".corrupt" + (n == 1 ? "" : "." + std::to_string(n));
    if (!pathExists(aside)) break;
  }
  return files.renameFile(path, aside) ? aside : std::string();
}

// ---- Values -----------------------------------------------------------------

int Settings::getIntegerForKey(const std::string& key, int defaultValue) {
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (it->second.isBool) {
    // insert() reports true only the first time, so a key read every frame logs once; set()
    // removes it again, so a new mismatch after a write is reported.
    if (mismatchReported_.insert(key).second)
      log("settings: \"%s\" holds a boolean, read as an integer; using the default",
          key.c_str());
    return defaultValue;
  }
  return it->second.integer;
}

bool Settings::hasKey(const std::string& key) {
  ensureLoaded();
  return values_.count(key) != 0;
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) {
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (!it->second.isBool) {
    if (mismatchReported_.insert(key).second)
      log("settings: \"%s\" holds an integer, read as a boolean; using the default",
          key.c_str());
    return defaultValue;
  }
  return it->second.integer != 0;
}

void Settings::setIntegerForKey(const std::string& key, int value) {
  if (set(key, Value{false, value})) trace::event("setting", {{"key", key}, {"value", value}});
}

void Settings::setBoolForKey(const std::string& key, bool value) {
  if (set(key, Value{true, value ? 1 : 0}))
    trace::event("setting", {{"key", key}, {"value", value}});
}

bool Settings::set(const std::string& key, const Value& value) {
  ensureLoaded();
  if (key.empty()) {
    log("settings: a value without a key was not stored");
    return false;
  }
  // Replaces the type along with the value, so a key may change from integer to boolean. Writing
  // an equal value still marks the store dirty.
  values_[key] = value;
  mismatchReported_.erase(key);
  dirty_ = true;
  return true;
}

// ---- Writing ----------------------------------------------------------------

std::string Settings::serialize() {
  pugi::xml_document fresh;
  pugi::xml_document& document = newerDocument_ ? *newerDocument_ : fresh;
  pugi::xml_node root;
  if (newerDocument_) {
    // The root exists here, because load() keeps a newer document only when readDocument() found
    // no problem with it.
    root = document.document_element();
  } else {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    root = document.append_child(kRoot);
    root.append_attribute("version") = kFormatVersion;
  }
  for (const auto& [key, value] : values_) {
    // In a newer file the key's first entry is updated in place, later copies removed.
    pugi::xml_node entry;
    for (pugi::xml_node node = root.first_child(); node;) {
      // Fetched before the node may be removed, since a removed node has no sibling to continue
      // from.
      pugi::xml_node next = node.next_sibling();
      std::string_view name = node.name();
      // Matches either element name because the key's type may have changed since the file was
      // read. Elements of other kinds are left alone even if they carry the same key.
      if ((name == kIntElement || name == kBoolElement) && key == node.attribute("key").value()) {
        if (entry) root.remove_child(node);
        else entry = node;
      }
      node = next;
    }
    if (!entry) {
      entry = root.append_child(kIntElement);
      entry.append_attribute("key") = key.c_str();
    }
    if (!entry.attribute("value")) entry.append_attribute("value");
    // Sets the final name for new and existing entries alike, so an `int` element whose key now
    // holds a boolean becomes `bool`.
    entry.set_name(value.isBool ? kBoolElement : kIntElement);
    std::string text = value.isBool ? (value.integer ? "true" : "false")
                                    : std::to_string(value.integer);
    entry.attribute("value").set_value(text.c_str());
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

bool Settings::flush() {
  // Loading first matters even with no value set: a damaged file can leave rescued entries dirty,
  // and this flush then writes them back.
  ensureLoaded();
  if (!dirty_) return true;
  const std::string path = getFilePath();
  if (keepFile_) {
    if (!keepReported_) log("settings: not saved; %s could not be read at start and is left as it is", path.c_str());
    keepReported_ = true;
    return false;
  }
  if (!FileUtils::getInstance().writeFileAtomically(path, serialize())) {
    log("settings: not saved; the values stay in memory for the next flush");
    return false;
  }
  // Cleared only after the write succeeded; on the failure paths above it stays set, so the next
  // flush or the exit handler tries again.
  dirty_ = false;
  return true;
}

}  // namespace engine
