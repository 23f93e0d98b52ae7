#include "engine/Monkey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "engine/Action.h"
#include "engine/Automation.h"
#include "engine/JavaVM.h"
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

namespace {

long statusKb(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  long kb = 0;
  char line[256];
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0) kb = std::atol(line + length);
  std::fclose(status);
  return kb;
}

}  // namespace

long residentKb() { return statusKb("VmRSS:"); }
long peakResidentKb() { return statusKb("VmHWM:"); }

MonkeyReport runMonkey(unsigned long seed, long events, const std::function<bool()>& frame) {
  MonkeyReport report;
  report.seed = seed;
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  Automation automation(frame);
  SceneRunner& runner = SceneRunner::getInstance();
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto point = [&]() { return Vec2(uniform(0, 1024), uniform(0, 768)); };
  auto count = [&](size_t& nodes, size_t& actions, size_t& timers) {
    Scene* scene = runner.getRunningScene();
    nodes = scene ? countNodes(scene) : 0;
    actions = ActionManager::getInstance().getActionCount();
    timers = Scheduler::getInstance().getTimerCount();
  };
  auto record = [&]() {
    size_t nodes, actions, timers;
    count(nodes, actions, timers);
    report.peakNodes = std::max(report.peakNodes, nodes);
    report.peakActions = std::max(report.peakActions, actions);
    report.peakTimers = std::max(report.peakTimers, timers);
    if (report.events * 2 >= events) {
      report.lateNodes = std::max(report.lateNodes, nodes);
      report.lateActions = std::max(report.lateActions, actions);
      report.lateTimers = std::max(report.lateTimers, timers);
    }
  };
  // The design point at the centre of a random visible button, false when none shows.
  // The random draw happens only when there is a button, as it always has.
  auto pickButton = [&](Vec2& design) {
    std::vector<Node*> buttons;
    if (Scene* scene = runner.getRunningScene()) collectButtons(scene, buttons);
    if (buttons.empty()) return false;
    Node* button = buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(random)];
    Rect box = button->getParent()->getNodeToWorldTransform().applyToRect(button->getBoundingBox());
    Size view = runner.getWinSize();
    design = Vec2(box.getMidX() * 1024 / view.width, box.getMidY() * 768 / view.height);
    ++report.buttonPresses;
    return true;
  };
  bool alive = automation.step(1);
  for (; alive && report.events < events; ++report.events) {
    int kind = std::uniform_int_distribution<int>(0, 11)(random);
    Vec2 button;
    if (kind <= 3) {
      alive = automation.tap(point());
    } else if (kind <= 6) {
      alive = automation.drag(point(), point(), uniform(0.05, 1.0));
    } else if (kind <= 8) {
      alive = pickButton(button) ? automation.tap(button) : automation.step(1);
    } else if (kind <= 10) {
      // Something timed starts — a tap, or a drag that is still held — and a button is
      // pressed while it runs: Back in the middle of a bath step, Next while a spoon is
      // on its way, Home while the certificate slides in.
      bool holding = kind == 10;
      Vec2 at = point();
      alive = holding ? automation.touch(0, at, 1) && automation.touch(1, point(), 1) : automation.tap(at);
      if (alive) alive = automation.wait(uniform(0.0, 0.4));
      if (alive && pickButton(button))
        alive = automation.touch(0, button, 2) && automation.touch(2, button, 2);
      if (alive && holding) alive = automation.touch(2, at, 1);
    } else {
      // Two fingers down at once, moved, then lifted in the other order.
      Vec2 a = point(), b = point();
      alive = automation.touch(0, a, 1) && automation.touch(0, b, 2) && automation.touch(1, point(), 1) &&
              automation.touch(2, b, 2) && automation.touch(2, a, 1);
    }
    if (alive) alive = automation.wait(uniform(0.0, 0.6));
    record();
    if (report.events == events / 2) report.halfRssKb = residentKb();
  }
  report.completed = alive;
  count(report.endNodes, report.endActions, report.endTimers);
  report.endRssKb = residentKb();
  report.peakRssKb = peakResidentKb();
  auto n = [](auto value) { return std::to_string(value); };
  report.text = "monkey seed " + n(seed) + ": " + n(report.events) + " events (" + n(report.buttonPresses) +
                " button presses), peak nodes " + n(report.peakNodes) + ", peak actions " +
                n(report.peakActions) + ", peak timers " + n(report.peakTimers) + "; second half: nodes " +
                n(report.lateNodes) + ", actions " + n(report.lateActions) + ", timers " + n(report.lateTimers) +
                "; at the end: nodes " + n(report.endNodes) + ", actions " + n(report.endActions) + ", timers " +
                n(report.endTimers) + "; memory " + n(report.halfRssKb) + " kB at half, " + n(report.endRssKb) +
                " kB at the end, peak " + n(report.peakRssKb) + " kB" +
                (report.completed ? "" : " (ended early)") + "\n";
  // The command line that plays this run again: the view size and the host change the
  // scenes' layout and the trace, so they are part of it.
  Size view = runner.getWinSize();
  report.text += "replay: twinday --headless --monkey " + n(seed) + ":" + n(events) + " --size " +
                 n(static_cast<int>(view.width)) + "x" + n(static_cast<int>(view.height)) +
                 (getJavaVM() ? "" : " --no-host") + "\n";
  return report;
}

}  // namespace engine
