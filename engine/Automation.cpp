#include "engine/Automation.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Action.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Png.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"

namespace engine {
namespace {

struct VerbRule {
  const char* verb;
  int minNumbers;
  int maxNumbers;
  bool takesText;    // a file name
  bool takesPicture; // may start with @picture
};

// Arity of each command; @picture forms are checked separately.
constexpr VerbRule kVerbs[] = {
    {"wait", 1, 1, false, false}, {"tap", 2, 2, false, true},  {"down", 2, 2, false, false},
    {"move", 2, 2, false, false}, {"up", 2, 2, false, false},  {"cancel", 2, 2, false, false},
    {"drag", 4, 5, false, true},
    {"shot", 0, 0, true, false},  {"dump", 0, 0, true, false}, {"quit", 0, 0, false, false},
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

// Messages quote the script's own bytes; control bytes and bytes outside ASCII are
// shown as \xNN so that a bad script cannot write raw bytes to the terminal.
std::string lineError(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + escapeBytes(what);
}

void collectPictures(Node* node, const std::string& picture, std::vector<Node*>& out) {
  if (!node->isVisible()) return;
  if (node->getPictureName() == picture && node->getTypeName() != std::string("MenuItemImage")) out.push_back(node);
  for (Node* child : node->getChildren()) collectPictures(child, picture, out);
}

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
    error = lineError(lineNumber, "unknown command '" + parts[0] + "'");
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
        error = lineError(lineNumber, "'" + parts[1] + "': the number after # must be 1 or more");
        return false;
      }
      command.index = static_cast<int>(n);
      picture.erase(hash);
    }
    if (picture.empty()) {
      error = lineError(lineNumber, "'@' must be followed by a picture name");
      return false;
    }
    command.text = picture;
    first = 2;
  } else if (rule->takesText) {
    if (parts.size() != 2) {
      error = lineError(lineNumber, command.verb + " needs exactly one file name");
      return false;
    }
    command.text = parts[1];
    return true;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    double value = 0;
    if (!parseNumber(parts[i], value)) {
      error = lineError(lineNumber, "'" + parts[i] + "' is not a number");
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
    error = lineError(lineNumber, command.verb + " takes " + std::to_string(minNumbers) +
                                      (maxNumbers != minNumbers ? " to " + std::to_string(maxNumbers) : "") +
                                      " numbers, not " + std::to_string(count));
    return false;
  }
  // Times and points are bounded so that every command is a finite amount of work
  // the player can do: a frame count that fits an int (a wait of 4e7 s used to wrap
  // round to no frames at all) and a design point that fits a float.
  if (command.verb == "wait" && !(command.numbers[0] >= 0 && command.numbers[0] <= kMaxScriptSeconds)) {
    error = lineError(lineNumber, "wait takes 0 to 86400 seconds");
    return false;
  }
  bool timedDrag = command.verb == "drag" && count == maxNumbers;
  if (timedDrag && !(command.numbers.back() >= 0 && command.numbers.back() <= kMaxScriptSeconds)) {
    error = lineError(lineNumber, "a drag takes 0 to 86400 seconds");
    return false;
  }
  for (int i = 0; i < count - (command.verb == "wait" || timedDrag ? 1 : 0); ++i) {
    if (std::fabs(command.numbers[i]) > kMaxScriptCoordinate) {
      error = lineError(lineNumber, "'" + parts[first + i] + "' is too far off the canvas (at most 1000000)");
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

nlohmann::json dumpNode(Node* node) {
  Rect box = node->getParent()
                 ? node->getParent()->getNodeToWorldTransform().applyToRect(node->getBoundingBox())
                 : node->getBoundingBox();
  nlohmann::json out = {
      {"type", node->getTypeName()},
      {"picture", node->getPictureName()},
      {"visible", node->isVisible()},
      {"opacity", node->getOpacity()},
      {"z", node->getLocalZOrder()},
      {"position", {{"x", node->getPositionX()}, {"y", node->getPositionY()}}},
      {"scaleX", node->getScaleX()},
      {"scaleY", node->getScaleY()},
      {"rotation", node->getRotation()},
      {"worldBox", {{"x", box.origin.x}, {"y", box.origin.y}, {"w", box.size.width}, {"h", box.size.height}}},
      {"actions", node->getRunningActionTypes()},
  };
  if (!node->getName().empty()) out["name"] = node->getName();
  if (node->getMinTouchSize() > 0) {
    Rect touch = node->getTouchBox();
    if (!(touch == box))
      out["touchBox"] = {
          {"x", touch.origin.x}, {"y", touch.origin.y}, {"w", touch.size.width}, {"h", touch.size.height}};
  }
  nlohmann::json children = nlohmann::json::array();
  for (Node* child : node->getChildren()) children.push_back(dumpNode(child));
  out["children"] = children;
  return out;
}

Automation::Automation(std::function<bool()> frame) : frame_(std::move(frame)) {}

bool Automation::step(int frames) {
  for (int i = 0; i < frames; ++i)
    if (!frame_()) return false;
  return true;
}

bool Automation::wait(double seconds) {
  double interval = SceneRunner::getInstance().getAnimationInterval();
  return step(static_cast<int>(std::llround(seconds / interval)));
}

namespace {
std::function<Vec2(Vec2)> canvasToGL, glToCanvas;  // empty: the whole view, per axis
}  // namespace

void Automation::setCanvasMapping(std::function<Vec2(Vec2)> designToGL, std::function<Vec2(Vec2)> glToDesign) {
  canvasToGL = std::move(designToGL);
  glToCanvas = std::move(glToDesign);
}

Vec2 Automation::designToView(Vec2 design) const {
  Size view = SceneRunner::getInstance().getWinSize();
  float glY = design.y * view.height / 768.0f;
  float glX = design.x * view.width / 1024.0f;
  if (canvasToGL) {
    Vec2 gl = canvasToGL(design);
    glX = gl.x;
    glY = gl.y;
  }
  return Vec2(glX, view.height - glY);
}

bool Automation::touch(int phase, Vec2 design, int id) {
  static constexpr TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                           TouchPhase::Cancelled};
  SceneRunner::getInstance().queueTouch(kPhases[phase], id, designToView(design));
  return step(1);
}

bool Automation::tap(Vec2 design) { return touch(0, design) && touch(2, design); }

bool Automation::drag(Vec2 from, Vec2 to, double seconds) {
  if (!touch(0, from)) return false;
  double interval = SceneRunner::getInstance().getAnimationInterval();
  int moves = std::max(1, static_cast<int>(std::llround(seconds / interval)));
  for (int i = 1; i <= moves; ++i) {
    float t = static_cast<float>(i) / moves;
    if (!touch(1, from + (to - from) * t)) return false;
  }
  return touch(2, to);
}

bool Automation::findPicture(const std::string& picture, int index, Vec2& design) const {
  Scene* scene = SceneRunner::getInstance().getRunningScene();
  if (!scene) return false;
  std::vector<Node*> found;
  collectPictures(scene, picture, found);
  if (index < 1 || static_cast<size_t>(index) > found.size()) return false;
  Node* node = found[index - 1];
  Rect box = node->getParent()->getNodeToWorldTransform().applyToRect(node->getBoundingBox());
  Size view = SceneRunner::getInstance().getWinSize();
  design = glToCanvas ? glToCanvas(Vec2(box.getMidX(), box.getMidY()))
                      : Vec2(box.getMidX() * 1024.0f / view.width, box.getMidY() * 768.0f / view.height);
  return true;
}

namespace {

// A command's file goes only where nothing or a regular file is (links followed); a
// FIFO, device or folder there is refused before any work.
bool mayWrite(const std::string& path, std::string& error) {
  int code = 0;
  std::string reason;
  if (!FileUtils::writeTarget(path, code, reason).empty()) return true;
  error = "refusing to write " + escapeBytes(reason);
  return false;
}

}  // namespace

bool Automation::shot(const std::string& path, std::string& error) {
  SceneRunner& runner = SceneRunner::getInstance();
  Renderer* renderer = runner.getRenderer();
  if (!renderer) {
    error = "there is no view to take a picture of";
    return false;
  }
  std::string full = std::filesystem::absolute(path).string();
  if (!mayWrite(full, error)) return false;
  bool ok = false;
  runner.requestDraw();
  runner.addPostDrawTask([&ok, renderer, full]() {
    Size view = renderer->getViewSize();
    int w = static_cast<int>(view.width), h = static_cast<int>(view.height);
    std::vector<uint8_t> pixels;
    ok = renderer->readPixels(w, h, pixels) && savePNG(full, pixels.data(), w, h);
  });
  if (!step(1)) return false;
  if (!ok) error = "cannot save the picture " + full;
  return ok;
}

bool Automation::dump(const std::string& path, std::string& error) const {
  Scene* scene = SceneRunner::getInstance().getRunningScene();
  nlohmann::json graph = scene ? dumpNode(scene) : nlohmann::json::object();
  std::string text = graph.dump(1);
  std::string full = std::filesystem::absolute(path).string();
  if (!mayWrite(full, error)) return false;
  if (!FileUtils::getInstance().writeFileAtomically(full, text)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool Automation::execute(const ScriptCommand& c, std::string& error) {
  const auto& n = c.numbers;
  auto picturePoint = [&](Vec2& out) {
    if (findPicture(c.text, c.index, out)) return true;
    error = "no visible node shows " + c.text + (c.index > 1 ? " #" + std::to_string(c.index) : "");
    return false;
  };
  if (c.verb == "wait") return wait(n[0]);
  if (c.verb == "down") return touch(0, Vec2(n[0], n[1]));
  if (c.verb == "move") return touch(1, Vec2(n[0], n[1]));
  if (c.verb == "up") return touch(2, Vec2(n[0], n[1]));
  if (c.verb == "cancel") return touch(3, Vec2(n[0], n[1]));
  if (c.verb == "tap") {
    Vec2 at(n.empty() ? 0 : n[0], n.empty() ? 0 : n[1]);
    if (!c.text.empty() && !picturePoint(at)) return false;
    return tap(at);
  }
  if (c.verb == "drag") {
    if (!c.text.empty()) {
      Vec2 from;
      if (!picturePoint(from)) return false;
      return drag(from, Vec2(n[0], n[1]), n.size() > 2 ? n[2] : 0.5);
    }
    return drag(Vec2(n[0], n[1]), Vec2(n[2], n[3]), n.size() > 4 ? n[4] : 0.5);
  }
  if (c.verb == "shot") return shot(c.text, error);
  if (c.verb == "dump") return dump(c.text, error);
  if (c.verb == "quit") {
    quit_ = true;
    return true;
  }
  error = "unknown command " + c.verb;
  return false;
}

bool Automation::run(const std::vector<ScriptCommand>& commands, std::string& error) {
  error.clear();
  for (const ScriptCommand& command : commands) {
    std::string why;
    if (!execute(command, why)) {
      if (!why.empty()) error = lineError(command.line, why);
      return false;
    }
    if (quit_) return true;
  }
  return true;
}

}  // namespace engine
