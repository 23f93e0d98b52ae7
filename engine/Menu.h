// Menu and MenuItemImage — image buttons with their own touch handling.
//
// A button shows its normal picture, and its selected picture while a touch that
// began on it is inside it; its callback fires when that touch is released inside the
// button. A menu takes a touch only when the menu and its ancestors are visible, the
// menu is running, and the touch begins inside a visible, enabled button. Buttons are
// hit-tested against their bounding box in the menu's space. Main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

class MenuItemImage : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;
  static MenuItemImage* create(const std::string& normalPicture, const std::string& selectedPicture,
                               Callback callback);

  // Give the button new pictures (the content size follows the normal picture).
  void setNormalImage(const std::string& picture);
  void setSelectedImage(const std::string& picture);
  Sprite* getNormalImage() const { return normal_; }
  Sprite* getSelectedImage() const { return selected_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void selected();
  void unselected();
  bool isSelected() const { return selected_->isVisible(); }
  void activate();

  const char* getTypeName() const override { return "MenuItemImage"; }
  std::string getPictureName() const override;

 private:
  MenuItemImage() = default;
  void layoutImages();
  Sprite* normal_ = nullptr;    // children
  Sprite* selected_ = nullptr;
  Callback callback_;
  bool enabled_ = true;
};

class Menu : public Node {
 public:
  static Menu* create(std::initializer_list<MenuItemImage*> items);
  static Menu* createWithArray(const std::vector<MenuItemImage*>& items);
  ~Menu() override;

  void onEnter() override;
  void onExit() override;
  const char* getTypeName() const override { return "Menu"; }

  // Touch handling, called by the event dispatcher.
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled(Touch* touch);

 private:
  Menu() = default;
  MenuItemImage* itemForTouch(Touch* touch);
  MenuItemImage* selectedItem_ = nullptr;
};

}  // namespace engine
