// Navigation — where each scene's Back and Next buttons go, as one table of data.
//
// A press of Back or Next stops every effect (when its row says so), plays the click,
// asks the host for an interstitial (before the click, after it, or not at all) and
// shows the target scene through the SceneManager. There is no history: every row
// names its target. Scenes without a Back or Next button (the menu, the certificate)
// and a Next that is not a plain switch (the photo scene's camera) have no row.
// Main thread only.
#pragma once

#include <optional>

#include "app/SceneManager.h"

enum class Interstitial { none, beforeClick, afterClick };

struct Leave {
  SceneId target;
  Interstitial interstitial = Interstitial::none;
  bool stopEffects = true;
};

struct NavigationRow {
  SceneId scene;
  Leave back;
  std::optional<Leave> next;  // none: the scene's Next does something else
};

// The row of a scene, or null when it has none.
const NavigationRow* navigationOf(SceneId scene);
// Does what a press of the button the row describes does.
void leave(const Leave& how);
