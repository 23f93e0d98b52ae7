// Navigation — where each scene's Back and Next buttons go, as its row of the scene
// table says (app/scenes.tsv, app/SceneTable.h).
//
// A press of Back or Next stops every sound effect, plays the click, asks the host for an
// interstitial (before the click, after it, or not at all) and shows the target scene
// through the SceneManager. There is no history: every row names its target. Scenes
// without a Back or Next button (the menu, the certificate) and a Next that is not a
// plain switch (the photo scene's camera) have no navigation in their row.
// Main thread only.
#pragma once

#include "app/SceneTable.h"

// The navigation of a scene, or null when it has none.
const NavigationRow* navigationOf(SceneId scene);
// Does what a press of the button the row describes does.
void leave(const Leave& how);
