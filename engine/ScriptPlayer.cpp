/*
 * Plays parsed script commands one frame at a time. beforeFrame() is asked ahead of each frame;
 * when the current command has used up its frames, start() turns the next one into a shape, points
 * and a frame count. A touch is then queued with SceneRunner or, when touches come from outside,
 * published in wanted_ and held until it arrives. Shots are read back after the frame's draw, and
 * their outcome is checked on the following call. The free functions convert between design, GL
 * and view points, find pictures and write the scene graph as JSON.
 */
#include "engine/ScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Action.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#ifdef TWINDAY_NO_PICTURE_CODECS
#include "engine/PictureSaver.h"
#else
#include "engine/Png.h"
#endif
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"

namespace engine {
namespace {

std::function<Vec2(Vec2)> canvasToGL, glToCanvas;  // empty: the whole view, per axis

// A hidden node hides its whole subtree from the search. Parents come before their children, and
// this order is what the n of @picture#n counts. A MenuItemImage is not counted itself, but its
// children are still searched.
void collectPictures(Node* node, const std::string& picture, std::vector<Node*>& out) {
  if (!node->isVisible()) return;
  if (node->getPictureName() == picture && node->getTypeName() != std::string("MenuItemImage")) out.push_back(node);
  for (Node* child : node->getChildren()) collectPictures(child, picture, out);
}

// A command's file goes only where nothing or a regular file is (links followed); a
// FIFO, device or folder there is refused before any work.
bool mayWrite(const std::string& path, std::string& error) {
  int code = 0;
  std::string reason;
  // An empty result means refused, with the cause in reason.
  if (!FileUtils::writeTarget(path, code, reason).empty()) return true;
  error = "refusing to write " + escapeBytes(reason);
  return false;
}

bool dump(const std::string& path, std::string& error) {
  Scene* scene = SceneRunner::getInstance().getRunningScene();
  // With no running scene the file holds an empty object.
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

}  // namespace

void setScriptCanvas(std::function<Vec2(Vec2)> designToGL, std::function<Vec2(Vec2)> glToDesign) {
  canvasToGL = std::move(designToGL);
  glToCanvas = std::move(glToDesign);
}

// Design and GL points have their origin at the bottom, view points at the top, hence the flip at
// the end. On a 2048 × 1536 view, design (512, 192) is GL (1024, 384) and view (1024, 1152).
Vec2 designToView(Vec2 design) {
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

bool findPicture(const std::string& picture, int index, Vec2& design) {
  Scene* scene = SceneRunner::getInstance().getRunningScene();
  if (!scene) return false;
  std::vector<Node*> found;
  collectPictures(scene, picture, found);
  if (index < 1 || static_cast<size_t>(index) > found.size()) return false;
  Node* node = found[index - 1];
  // The bounding box is in the parent's space, so the parent's transform takes it to the world.
  Rect box = node->getParent()->getNodeToWorldTransform().applyToRect(node->getBoundingBox());
  Size view = SceneRunner::getInstance().getWinSize();
  design = glToCanvas ? glToCanvas(Vec2(box.getMidX(), box.getMidY()))
                      : Vec2(box.getMidX() * 1024.0f / view.width, box.getMidY() * 768.0f / view.height);
  return true;
}

// phase indexes the table below and must be 0 to 3: began, moved, ended, cancelled.
void queueScriptTouch(int phase, Vec2 design, int id) {
  static constexpr TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                           TouchPhase::Cancelled};
  SceneRunner::getInstance().queueTouch(kPhases[phase], id, designToView(design));
}

// Rounds to the nearest frame: at 1/60 s, 0.5 s is 30 frames and 0.001 s is none, so such a wait
// is passed over.
int framesFor(double seconds) {
  return static_cast<int>(std::llround(seconds / SceneRunner::getInstance().getAnimationInterval()));
}

// At least one move, so that even a drag of 0 seconds reaches its end point before the release.
int dragMoves(double seconds) { return std::max(1, framesFor(seconds)); }

// Step 0 presses, steps 1 to moves go along the line, and the step after releases. With 30 moves,
// step 15 is halfway, step 30 is exactly at the end point and step 31 releases there.
void gestureTouch(Vec2 from, Vec2 to, int moves, int i, int& phase, Vec2& point) {
  if (i == 0) {
    phase = 0;
    point = from;
  } else if (i <= moves) {
    phase = 1;
    point = from + (to - from) * (static_cast<float>(i) / moves);
  } else {
    phase = 2;
    point = to;
  }
}

nlohmann::json dumpNode(Node* node) {
  // The root has no parent, so its own bounding box is taken as the world box.
  Rect box = node->getParent() ? node->getParent()->getNodeToWorldTransform().applyToRect(node->getBoundingBox())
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
    // Written only where the touch area differs from the drawn box.
    if (!(touch == box))
      out["touchBox"] = {
          {"x", touch.origin.x}, {"y", touch.origin.y}, {"w", touch.size.width}, {"h", touch.size.height}};
  }
  nlohmann::json children = nlohmann::json::array();
  for (Node* child : node->getChildren()) children.push_back(dumpNode(child));
  out["children"] = children;
  return out;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, bool touchesFromOutside)
    : commands_(std::move(commands)), touchesFromOutside_(touchesFromOutside) {}

// Sets `current_` to the frames of one command; frameless commands are done here. False
// with `why` set when the command cannot be done.
bool ScriptPlayer::start(const ScriptCommand& c, std::string& why) {
  using Shape = Current::Shape;
  const auto& n = c.numbers;
  current_ = Current{};
  current_.line = c.line;
  auto picturePoint = [&](Vec2& out) {
    if (findPicture(c.text, c.index, out)) return true;
    why = "no visible node shows " + c.text + (c.index > 1 ? " #" + std::to_string(c.index) : "");
    return false;
  };
  if (c.verb == "wait") {
    current_.frames = framesFor(n[0]);
  } else if (c.verb == "down" || c.verb == "move" || c.verb == "up" || c.verb == "cancel") {
    current_.shape = Shape::touch;
    current_.phase = c.verb == "down" ? 0 : c.verb == "move" ? 1 : c.verb == "up" ? 2 : 3;
    current_.from = Vec2(n[0], n[1]);
    current_.frames = 1;
  } else if (c.verb == "tap") {
    current_.shape = Shape::gesture;
    // The picture form has no numbers; picturePoint then fills in the point.
    current_.from = Vec2(n.empty() ? 0 : n[0], n.empty() ? 0 : n[1]);
    if (!c.text.empty() && !picturePoint(current_.from)) return false;
    current_.to = current_.from;
    // One press and one release, with no moves between.
    current_.frames = 2;
  } else if (c.verb == "drag") {
    current_.shape = Shape::gesture;
    double seconds = 0.5;
    if (!c.text.empty()) {
      // The picture is looked up once, as the command starts; a node that moves during the drag is
      // not followed.
      if (!picturePoint(current_.from)) return false;
      current_.to = Vec2(n[0], n[1]);
      if (n.size() > 2) seconds = n[2];
    } else {
      current_.from = Vec2(n[0], n[1]);
      current_.to = Vec2(n[2], n[3]);
      if (n.size() > 4) seconds = n[4];
    }
    current_.moves = dragMoves(seconds);
    // The two extra frames are the press and the release.
    current_.frames = current_.moves + 2;
  } else if (c.verb == "shot") {
    current_.shape = Shape::shot;
    current_.file = c.text;
    current_.frames = 1;
    // With touches from outside, the shot is only announced through wanted_, so neither a renderer
    // nor a writable path is needed here.
    if (!touchesFromOutside_) {
      if (!SceneRunner::getInstance().getRenderer()) {
        why = "there is no view to take a picture of";
        return false;
      }
      current_.fullPath = std::filesystem::absolute(c.text).string();
      if (!mayWrite(current_.fullPath, why)) return false;
    }
  } else if (c.verb == "dump") {
    return dump(c.text, why);
  } else {  // quit: the parser lets no other verb through
    quit_ = true;
  }
  return true;
}

// The outcome of the shot whose frame has just run: false with the error set when its
// picture could not be saved.
bool ScriptPlayer::shotSaved() {
  if (!shot_) return true;
  // Only 1 is success: 0 is a failed save, and -1 means no outcome has come yet, which also ends
  // the script. current_ is still the shot here, because this runs before the next start().
  bool saved = *shot_ == 1;
  shot_.reset();
  if (!saved) error_ = scriptLineError(current_.line, "cannot save the picture " + current_.fullPath);
  return saved;
}

ScriptPlayer::Next ScriptPlayer::finish() {
  finished_ = true;
  // Clears any pending request, so nothing outside goes on waiting for a touch or shot.
  wanted_ = Wanted{};
  return Next::end;
}

ScriptPlayer::Next ScriptPlayer::beforeFrame(int outsideTouches) {
  if (finished_) return Next::end;
  if (!shotSaved()) return finish();
  // Commands that take no frames, such as dump or a wait of 0, are gone through here in one call
  // until one needs a frame or the script ends.
  while (current_.done >= current_.frames) {
    std::string why;
    if (quit_ || next_ >= commands_.size()) return finish();
    const ScriptCommand& command = commands_[next_++];
    if (!start(command, why)) {
      error_ = scriptLineError(command.line, why);
      return finish();
    }
  }
  // -1 means no touch in this frame.
  int phase = -1;
  Vec2 point = current_.from;
  if (current_.shape == Current::Shape::touch) phase = current_.phase;
  if (current_.shape == Current::Shape::gesture)
    gestureTouch(current_.from, current_.to, current_.moves, current_.done, phase, point);
  const bool shot = current_.shape == Current::Shape::shot;
  if (touchesFromOutside_ && (phase >= 0 || shot)) {
    // The first call for a step publishes the request and holds; arrival is tested from the next
    // call on. Holding leaves done unchanged, so the same step is tried again.
    if (wanted_.kind == Wanted::Kind::nothing) {
      wanted_.line = current_.line;
      if (shot) {
        wanted_.kind = Wanted::Kind::shot;
        wanted_.file = current_.file;
      } else {
        wanted_.kind = Wanted::Kind::touch;
        wanted_.phase = phase;
        wanted_.point = designToView(point);
      }
      released_ = false;
      return Next::hold;
    }
    bool arrived = wanted_.kind == Wanted::Kind::touch ? outsideTouches > 0 : released_;
    if (!arrived) return Next::hold;
    wanted_ = Wanted{};
  } else if (phase >= 0) {
    queueScriptTouch(phase, point, 0);
  } else if (shot) {
    SceneRunner& runner = SceneRunner::getInstance();
    Renderer* renderer = runner.getRenderer();
    // Shared with the post-draw task, which writes the outcome after this call has returned.
    shot_ = std::make_shared<int>(-1);
    // Without this a headless run may skip the draw, leaving no new picture to read.
    runner.requestDraw();
    runner.addPostDrawTask([outcome = shot_, renderer, full = current_.fullPath]() {
      Size view = renderer->getViewSize();
      int w = static_cast<int>(view.width), h = static_cast<int>(view.height);
      std::vector<uint8_t> pixels;
#ifdef TWINDAY_NO_PICTURE_CODECS
      // The platform encodes the picture; the outcome comes once it has answered.
      if (!renderer->readPixels(w, h, pixels)) {
        *outcome = 0;
        return;
      }
      PictureSave save;
      save.pixels = std::move(pixels);
      save.width = w;
      save.height = h;
      save.withAlpha = false;
      save.path = full;
      save.done = [outcome](bool ok) { *outcome = ok ? 1 : 0; };
      savePictureLater(std::move(save));
#else
      *outcome = renderer->readPixels(w, h, pixels) && savePNG(full, pixels.data(), w, h) ? 1 : 0;
#endif
    });
  }
  // Reached only when the frame goes ahead, so time spent holding does not use up the command's
  // frames.
  ++current_.done;
  return Next::frame;
}

}  // namespace engine
