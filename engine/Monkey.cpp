#include "engine/Monkey.h"

#include <random>
#include <vector>

#include "engine/Action.h"
#include "engine/Automation.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/Scheduler.h"

namespace engine {
namespace {

size_t countNodes(Node* node) {
  size_t total = 1;
  for (Node* child : node->getChildren()) total += countNodes(child);
  return total;
}

void collectButtons(Node* node, std::vector<Node*>& out) {
  if (!node->isVisible()) return;
  if (dynamic_cast<MenuItemImage*>(node)) out.push_back(node);
  for (Node* child : node->getChildren()) collectButtons(child, out);
}

}  // namespace

MonkeyReport runMonkey(unsigned long seed, long events, const std::function<bool()>& frame) {
  MonkeyReport report;
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  Automation automation(frame);
  SceneRunner& runner = SceneRunner::getInstance();
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto point = [&]() { return Vec2(uniform(0, 1024), uniform(0, 768)); };
  auto record = [&]() {
    if (Scene* scene = runner.getRunningScene()) report.peakNodes = std::max(report.peakNodes, countNodes(scene));
    report.peakActions = std::max(report.peakActions, ActionManager::getInstance().getActionCount());
    report.peakTimers = std::max(report.peakTimers, Scheduler::getInstance().getTimerCount());
  };
  bool alive = automation.step(1);
  for (; alive && report.events < events; ++report.events) {
    int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind <= 3) {
      alive = automation.tap(point());
    } else if (kind <= 6) {
      alive = automation.drag(point(), point(), uniform(0.05, 1.0));
    } else if (kind <= 8) {
      std::vector<Node*> buttons;
      if (Scene* scene = runner.getRunningScene()) collectButtons(scene, buttons);
      if (buttons.empty()) {
        alive = automation.step(1);
      } else {
        Node* button = buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(random)];
        Rect box = button->getParent()->getNodeToWorldTransform().applyToRect(button->getBoundingBox());
        Size view = runner.getWinSize();
        alive = automation.tap(Vec2(box.getMidX() * 1024 / view.width, box.getMidY() * 768 / view.height));
      }
    } else {
      // Two fingers down at once, moved, then lifted in the other order.
      Vec2 a = point(), b = point();
      alive = automation.touch(0, a, 1) && automation.touch(0, b, 2) && automation.touch(1, point(), 1) &&
              automation.touch(2, b, 2) && automation.touch(2, a, 1);
    }
    if (alive) alive = automation.wait(uniform(0.0, 0.6));
    record();
  }
  report.completed = alive;
  report.text = "monkey seed " + std::to_string(seed) + ": " + std::to_string(report.events) + " events, " +
                "peak nodes " + std::to_string(report.peakNodes) + ", peak actions " +
                std::to_string(report.peakActions) + ", peak timers " + std::to_string(report.peakTimers) +
                (report.completed ? "" : " (ended early)") + "\n";
  return report;
}

}  // namespace engine
