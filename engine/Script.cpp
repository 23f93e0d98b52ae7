#include "engine/Script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace engine {
namespace {

struct VerbRule {
  const char* verb;
  int minNumbers;
  int maxNumbers;
  bool takesText;     // a file name
  bool takesPicture;  // may start with @picture
};

// Arity of each command; @picture forms are checked separately.
constexpr VerbRule kVerbs[] = {
    {"wait", 1, 1, false, false}, {"tap", 2, 2, false, true},  {"down", 2, 2, false, false},
    {"move", 2, 2, false, false}, {"up", 2, 2, false, false},  {"cancel", 2, 2, false, false},
    {"drag", 4, 5, false, true},  {"shot", 0, 0, true, false}, {"dump", 0, 0, true, false},
    {"quit", 0, 0, false, false},
};

// The whole word must be the number: strtod stops at a NUL byte, which must not end a
// word early ("1\0junk" is not 1).
bool parseNumber(const std::string& word, double& out) {
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return !word.empty() && end == word.c_str() + word.size() && std::isfinite(out);
}

constexpr double kMaxScriptSeconds = 86400;       // one day of game time
constexpr double kMaxScriptCoordinate = 1000000;  // design points, either sign

}  // namespace

std::string escapeBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Messages quote the script's own bytes; control bytes and bytes outside ASCII are
// shown as \xNN so that a bad script cannot write raw bytes to the terminal.
std::string scriptLineError(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + escapeBytes(what);
}

namespace {

// A script line's words, its comment cut off ('#' inside "@picture.png#n" is an index,
// not a comment).
std::vector<std::string> scriptWords(std::string raw) {
  if (size_t hash = raw.find('#'); hash != std::string::npos) {
    size_t at = raw.rfind('@', hash);
    bool isIndex = at != std::string::npos && raw.find_first_of(" \t", at) > hash;
    if (!isIndex) raw.erase(hash);
  }
  std::istringstream words(raw);
  std::vector<std::string> parts;
  for (std::string w; words >> w;) parts.push_back(w);
  return parts;
}

// One command from a line's words; false with `error` set when the line is bad.
bool parseCommand(int lineNumber, const std::vector<std::string>& parts, ScriptCommand& command, std::string& error) {
  const VerbRule* rule = nullptr;
  for (const VerbRule& r : kVerbs)
    if (parts[0] == r.verb) rule = &r;
  if (!rule) {
    error = scriptLineError(lineNumber, "unknown command '" + parts[0] + "'");
    return false;
  }
  command.line = lineNumber;
  command.verb = parts[0];
  size_t first = 1;
  if (rule->takesPicture && parts.size() > 1 && parts[1][0] == '@') {
    std::string picture = parts[1].substr(1);
    if (size_t hash = picture.find('#'); hash != std::string::npos) {
      double n = 0;
      if (!parseNumber(picture.substr(hash + 1), n) || n < 1 || n != std::floor(n) || n > 1e6) {
        error = scriptLineError(lineNumber, "'" + parts[1] + "': the number after # must be 1 or more");
        return false;
      }
      command.index = static_cast<int>(n);
      picture.erase(hash);
    }
    if (picture.empty()) {
      error = scriptLineError(lineNumber, "'@' must be followed by a picture name");
      return false;
    }
    command.text = picture;
    first = 2;
  } else if (rule->takesText) {
    if (parts.size() != 2) {
      error = scriptLineError(lineNumber, command.verb + " needs exactly one file name");
      return false;
    }
    command.text = parts[1];
    return true;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    double value = 0;
    if (!parseNumber(parts[i], value)) {
      error = scriptLineError(lineNumber, "'" + parts[i] + "' is not a number");
      return false;
    }
    command.numbers.push_back(value);
  }
  int count = static_cast<int>(command.numbers.size());
  int minNumbers = rule->minNumbers, maxNumbers = rule->maxNumbers;
  if (!command.text.empty()) {  // tap @p: none; drag @p X Y [S]: 2 or 3
    minNumbers = command.verb == "tap" ? 0 : 2;
    maxNumbers = command.verb == "tap" ? 0 : 3;
  }
  if (count < minNumbers || count > maxNumbers) {
    error = scriptLineError(lineNumber, command.verb + " takes " + std::to_string(minNumbers) +
                                            (maxNumbers != minNumbers ? " to " + std::to_string(maxNumbers) : "") +
                                            " numbers, not " + std::to_string(count));
    return false;
  }
  // Times and points are bounded so that every command is a finite amount of work
  // the player can do: a frame count that fits an int (a wait of 4e7 s used to wrap
  // round to no frames at all) and a design point that fits a float.
  if (command.verb == "wait" && !(command.numbers[0] >= 0 && command.numbers[0] <= kMaxScriptSeconds)) {
    error = scriptLineError(lineNumber, "wait takes 0 to 86400 seconds");
    return false;
  }
  bool timedDrag = command.verb == "drag" && count == maxNumbers;
  if (timedDrag && !(command.numbers.back() >= 0 && command.numbers.back() <= kMaxScriptSeconds)) {
    error = scriptLineError(lineNumber, "a drag takes 0 to 86400 seconds");
    return false;
  }
  for (int i = 0; i < count - (command.verb == "wait" || timedDrag ? 1 : 0); ++i) {
    if (std::fabs(command.numbers[i]) > kMaxScriptCoordinate) {
      error = scriptLineError(lineNumber, "'" + parts[first + i] + "' is too far off the canvas (at most 1000000)");
      return false;
    }
  }
  return true;
}

}  // namespace

bool parseScript(const std::string& source, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  std::istringstream lines(source);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(lines, raw)) {
    ++lineNumber;
    std::vector<std::string> parts = scriptWords(raw);
    if (parts.empty()) continue;
    ScriptCommand command;
    if (!parseCommand(lineNumber, parts, command, error)) return false;
    out.push_back(command);
  }
  return true;
}

}  // namespace engine
