/*
 * Buttons swap two child sprites for their normal and pressed looks, and a menu decides which of
 * its buttons a touch belongs to. The event dispatcher knows a menu from onEnter to onExit and
 * calls onTouchBegan first; the later phases follow for a touch the menu took. selectedItem_
 * carries the highlighted button between those calls, and itemForTouch looks it up again by
 * position in each but the cancelled one.
 */
#include "engine/Menu.h"

#include "engine/Log.h"
#include "engine/SceneRunner.h"

namespace engine {

// ── button ───────────────────────────────────────────────────────────────────

MenuItemImage* MenuItemImage::create(const std::string& normalPicture, const std::string& selectedPicture,
                                     Callback callback) {
  MenuItemImage* item = new MenuItemImage();
  item->init();
  item->normal_ = Sprite::create(normalPicture);
  item->selected_ = Sprite::create(selectedPicture);
  item->addChild(item->normal_);
  item->addChild(item->selected_);
  item->selected_->setVisible(false);
  item->callback_ = std::move(callback);
  item->layoutImages();
  item->autorelease();
  return item;
}

// Both pictures sit with their lower left corner on the button's origin, and the size comes from
// the normal one alone. A larger selected picture therefore spills over the top and right without
// widening the bounding box.
void MenuItemImage::layoutImages() {
  Size size = normal_->getContentSize();
  setContentSize(size);
  for (Sprite* image : {normal_, selected_}) {
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(0, 0);
  }
}

void MenuItemImage::setNormalImage(const std::string& picture) {
  normal_->setDisplayFrame(TextureCache::getInstance().addImage(picture));
  layoutImages();
}

void MenuItemImage::setSelectedImage(const std::string& picture) {
  selected_->setDisplayFrame(TextureCache::getInstance().addImage(picture));
  layoutImages();
}

void MenuItemImage::selected() {
  normal_->setVisible(false);
  selected_->setVisible(true);
}

void MenuItemImage::unselected() {
  normal_->setVisible(true);
  selected_->setVisible(false);
}

void MenuItemImage::activate() {
  if (!enabled_ || !callback_) return;
  // The handler may take this button out of its menu; the extra reference keeps it alive until the
  // callback returns.
  RefPtr<MenuItemImage> keep(this);
  Callback callback = callback_;  // the handler may replace this button's callback
  callback(this);
}

std::string MenuItemImage::getPictureName() const { return normal_->getPictureName(); }

// ── menu ─────────────────────────────────────────────────────────────────────

Menu* Menu::create(std::initializer_list<MenuItemImage*> items) {
  return createWithArray(std::vector<MenuItemImage*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItemImage*>& items) {
  Menu* menu = new Menu();
  menu->init();
  menu->setAnchorPoint(Vec2(0, 0));
  menu->setContentSize(SceneRunner::getInstance().getWinSize());
  for (MenuItemImage* item : items) menu->addChild(item);
  menu->autorelease();
  return menu;
}

Menu::~Menu() { EventDispatcher::getInstance().removeMenu(this); }

void Menu::onEnter() {
  Node::onEnter();
  EventDispatcher::getInstance().addMenu(this);
}

// Dropping the highlight matters for the next onEnter: a leftover selectedItem_ would make
// onTouchBegan refuse touches.
void Menu::onExit() {
  EventDispatcher::getInstance().removeMenu(this);
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = nullptr;
  Node::onExit();
}

MenuItemImage* Menu::itemForTouch(Touch* touch) {
  Vec2 local = convertToNodeSpace(touch->getLocation());
  const auto& children = getChildren();
  // getChildren sorts back to front, so walking it in reverse finds the topmost button where two
  // overlap.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItemImage*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    // A button smaller than a finger answers over its touch box.
    bool hit = item->getMinTouchSize() > 0 ? item->getTouchBox().containsPoint(touch->getLocation())
                                           : item->getBoundingBox().containsPoint(local);
    if (hit) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  if (!isRunning() || !isVisibleInTree() || selectedItem_) return false;
  selectedItem_ = itemForTouch(touch);
  if (!selectedItem_) return false;
  selectedItem_->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  MenuItemImage* current = itemForTouch(touch);
  if (current == selectedItem_) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = current;
  if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
  // The selection is cleared before the callback runs, since the handler may remove this menu and
  // so reach onExit. The second itemForTouch also rejects a button that was hidden or disabled
  // during the press.
  MenuItemImage* item = selectedItem_;
  selectedItem_ = nullptr;
  if (!item) return;
  item->unselected();
  // Released inside the button it began on (or moved onto): fire.
  if (itemForTouch(touch) == item) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = nullptr;
}

}  // namespace engine
