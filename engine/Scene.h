// Layer and Scene — full-view containers.
//
// Both cover the view: content size = view size, anchor at the bottom-left corner,
// position (0, 0), so their node space is the view's GL space. A scene is the root
// the runner shows; game screens are layers inside it. Main thread only.
#pragma once

#include "engine/Node.h"

namespace engine {

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;
  const char* getTypeName() const override { return "Layer"; }

 protected:
  Layer() = default;
};

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  const char* getTypeName() const override { return "Scene"; }

 protected:
  Scene() = default;
};

}  // namespace engine
