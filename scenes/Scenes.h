// Scenes — hands the factories of the scene table's scenes (app/scenes.tsv) to the
// SceneManager.
//
// The platform's start-up calls registerScenes() once before the game opens (through
// app::GameSessionDef::registerScenes); app/ itself knows no scene. Main thread only.
#pragma once

void registerScenes();
