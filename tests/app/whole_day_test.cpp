// The whole day, played by assets/whole-day.script at the window sizes the game
// knows: every scene in order, the photo of the sleeping twins without the buttons, the
// certificate saved, both pictures handed to the host, and Home to the main menu.
#include <fstream>
#include <iterator>
#include <map>

#include "GameFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;
using engine::Vec2;

// World boxes of every button of the running scene, grown by `margin` (they pulse).
void collectButtonBoxes(Node* node, float margin, std::vector<Rect>& out) {
  for (Node* child : node->getChildren()) {
    if (std::string(child->getTypeName()) == "MenuItemImage" && child->isVisibleInTree()) {
      Rect box = child->getParent()->getNodeToWorldTransform().applyToRect(child->getBoundingBox());
      out.push_back(Rect(box.getMinX() - margin, box.getMinY() - margin, box.size.width + 2 * margin,
                         box.size.height + 2 * margin));
    }
    collectButtonBoxes(child, margin, out);
  }
}

Node* findButton(Node* node, const std::string& picture) {
  for (Node* child : node->getChildren()) {
    if (std::string(child->getTypeName()) == "MenuItemImage" && child->getPictureName() == picture) return child;
    if (Node* found = findButton(child, picture)) return found;
  }
  return nullptr;
}

// A saved picture against the screen it was taken from: the share of equal pixels
// outside the buttons, and the smallest share of differing pixels inside one button.
struct Comparison {
  double equalOutside = 0;
  double leastDifferentInside = 1;
};

Comparison compare(const engine::Image& saved, const engine::Image& screen, const std::vector<Rect>& boxes) {
  SDL_Surface* a = saved.getSurface();
  SDL_Surface* b = screen.getSurface();
  long outside = 0, equal = 0;
  std::vector<long> inside(boxes.size()), different(boxes.size());
  for (int row = 0; row < a->h; ++row) {
    const uint8_t* pa = static_cast<const uint8_t*>(a->pixels) + row * a->pitch;
    const uint8_t* pb = static_cast<const uint8_t*>(b->pixels) + row * b->pitch;
    float y = a->h - row - 0.5f;  // window coordinates, origin bottom-left
    for (int x = 0; x < a->w; ++x, pa += 4, pb += 4) {
      // The saved picture as it shows over the black screen (the certificate's
      // background is half see-through).
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(pa[c] * pa[3] / 255 - pb[c]) <= 2;
      bool inAny = false;
      for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].containsPoint(Vec2(x + 0.5f, y))) {
          inAny = true;
          ++inside[i];
          different[i] += !same;
        }
      if (!inAny) {
        ++outside;
        equal += same;
      }
    }
  }
  Comparison out;
  out.equalOutside = outside ? double(equal) / outside : 0;
  for (size_t i = 0; i < boxes.size(); ++i)
    out.leastDifferentInside = std::min(out.leastDifferentInside, inside[i] ? double(different[i]) / inside[i] : 0);
  return out;
}

class WholeDay : public GameFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // Plays the script a command at a time: pictures go to the writable directory, the
  // buttons on screen are noted with each shot, and every capture file is kept as it is
  // written (the host would copy it; this run has none).
  void playDay() {
    std::vector<engine::ScriptCommand> commands;
    std::string error;
    const fs::path script = TWINDAY_DAY_SCRIPT;
    ASSERT_TRUE(engine::parseScript(readBytes(script), commands, error)) << error;
    ASSERT_GT(commands.size(), 10u) << script;
    for (engine::ScriptCommand command : commands) {
      if (command.verb == "shot" || command.verb == "dump") command.text = (writable / command.text).string();
      // An activity is done when its Next pulses; note which scenes were left that way.
      if (command.verb == "tap" && command.text == "BT_Next_1_1-ipad.png") {
        Node* next = findButton(engine::SceneRunner::getInstance().getRunningScene(), command.text);
        if (next && next->getNumberOfRunningActions() > 0) doneWhenLeft.push_back(scenes().back());
      }
      size_t capturesBefore = events("capture").size();
      ASSERT_TRUE(automation.run({command}, error)) << error;
      if (command.verb == "shot") {
        std::vector<Rect>& boxes = buttonsAtShot[fs::path(command.text).filename().string()];
        collectButtonBoxes(engine::SceneRunner::getInstance().getRunningScene(), 4, boxes);
      }
      auto captures = events("capture");
      for (size_t i = capturesBefore; i < captures.size(); ++i) {
        if (!captures[i]["ok"]) continue;
        fs::path kept = writable / ("kept-" + std::to_string(kept_.size() + 1) + ".png");
        fs::copy_file(std::string(captures[i]["path"]), kept, fs::copy_options::overwrite_existing);
        kept_.push_back(kept);
      }
    }
  }

  std::map<std::string, std::vector<Rect>> buttonsAtShot;
  std::vector<std::string> doneWhenLeft;
  std::vector<fs::path> kept_;
};

TEST_P(WholeDay, PlaysEveryScenePhotographsTheTwinsAndComesHome) {
  const auto [width, height] = GetParam();
  launch(width, height);
  ASSERT_NO_FATAL_FAILURE(playDay());

  EXPECT_EQ(scenes(), (std::vector<std::string>{"MainMenu", "Bath", "Dressup", "Eat", "Play", "Sleep", "Lose",
                                                "Certificate", "MainMenu"}));
  // Every care activity was played to its end by the script's touches.
  EXPECT_EQ(doneWhenLeft, (std::vector<std::string>{"Bath", "Dressup", "Eat", "Play", "Sleep"}));

  // Two pictures were written: the photo, then the saved certificate, both window-sized.
  auto captures = events("capture");
  ASSERT_EQ(captures.size(), 2u);
  for (const auto& capture : captures) {
    EXPECT_EQ(capture["path"], (writable / "screeshot.png").string());
    EXPECT_EQ(capture["width"], width);
    EXPECT_EQ(capture["height"], height);
    EXPECT_TRUE(capture["ok"]);
  }
  ASSERT_EQ(kept_.size(), 2u);
  engine::Image photo, certificate;
  for (auto [path, image] : {std::pair{kept_[0], &photo}, std::pair{kept_[1], &certificate}}) {
    SCOPED_TRACE(path.string());
    EXPECT_TRUE(isPngWithAlpha(path));
    ASSERT_TRUE(image->initWithFile(path.string())) << image->getError();
    EXPECT_EQ(image->getWidth(), width);
    EXPECT_EQ(image->getHeight(), height);
  }
  EXPECT_NE(readBytes(kept_[0]), readBytes(kept_[1]));
  EXPECT_EQ(readBytes(writable / "screeshot.png"), readBytes(kept_[1]));  // the save overwrote the photo

  // Each picture is its screen without the buttons: the photo shows the sleeping twins
  // in their beds but not Back, Home or the camera; the certificate not its button row.
  const struct {
    const char* shot;
    engine::Image* saved;
    size_t buttons;
  } pictures[] = {{"photo.png", &photo, 3}, {"certificate.png", &certificate, 6}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.shot);
    engine::Image screen;
    ASSERT_TRUE(screen.initWithFile((writable / picture.shot).string()));
    const std::vector<Rect>& boxes = buttonsAtShot[picture.shot];
    ASSERT_EQ(boxes.size(), picture.buttons);
    Comparison result = compare(*picture.saved, screen, boxes);
    EXPECT_GT(result.equalOutside, 0.995);
    EXPECT_GT(result.leastDifferentInside, 0.2);
  }

  // The host was asked to keep each picture right after it was written, and only the
  // save was answered; with no host here to confirm a copy the answer is the failure
  // line, and both pictures stay in the game's own folder.
  std::vector<std::string> order;
  for (const auto& e : trace) {
    if (e["kind"] == "capture") order.push_back("capture");
    if (e["kind"] == "host" && e["method"] == "TakeCamera") order.push_back("TakeCamera");
    if (e["kind"] == "message") order.push_back(std::string("message: ") + std::string(e["text"]));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"capture", "TakeCamera", "capture", "TakeCamera",
                                             "message: Photo not saved"}));
  EXPECT_TRUE(std::filesystem::exists(writable / "photos" / "TwinDay-1.png"));
  EXPECT_TRUE(std::filesystem::exists(writable / "photos" / "TwinDay-2.png"));
}

INSTANTIATE_TEST_SUITE_P(WholeDay, WholeDay,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(2048, 1536),
                                           std::make_pair(1136, 640), std::make_pair(960, 640),
                                           std::make_pair(568, 320)),
                         sizeName);

}  // namespace
