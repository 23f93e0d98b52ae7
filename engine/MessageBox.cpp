#include "engine/MessageBox.h"

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/SceneRunner.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Trace.h"

namespace engine {
namespace {

// The design the card is drawn for: it keeps its share of any view.
constexpr float kDesignWidth = 1024, kDesignHeight = 768;

}  // namespace

std::string messagePictureName(const std::string& text) {
  std::string name = text;
  std::replace(name.begin(), name.end(), ' ', '_');
  return "Message_" + name + ".png";
}

bool showMessageBox(const std::string& text, const std::string& title) {
  trace::event("message", {{"title", title}, {"text", text}});
  log("message box \"%s\": %s", title.c_str(), text.c_str());
  if (isHeadless()) return true;
  SceneRunner& runner = SceneRunner::getInstance();
  if (!runner.getRenderer()) {
    log("message not shown: there is no view");
    return false;
  }
  // The cache would stand a placeholder in for a missing picture: a blank card says nothing.
  const std::string name = messagePictureName(text);
  Texture* picture =
      FileUtils::getInstance().fullPathForFilename(name).empty() ? nullptr : TextureCache::getInstance().addImage(name);
  if (!picture) {
    log("message not shown: no picture %s for it", name.c_str());
    return false;
  }
  RefPtr<Sprite> card(Sprite::createWithTexture(picture));
  const Size view = runner.getWinSize();
  card->setScale(std::min(view.width / kDesignWidth, view.height / kDesignHeight));
  card->setPosition(view.width / 2, view.height / 2);
  runner.showOverlay(card.get(), kMessageSeconds, [card, &runner](Vec2 pointInView) {
    return card->getBoundingBox().containsPoint(runner.convertToGL(pointInView));
  });
  return true;
}

}  // namespace engine
