// Scenes — hands the factories of the eight scenes to the SceneManager.
//
// The platform's start-up calls registerScenes() once before the game opens (through
// app::GameSessionDef::registerScenes); app/ itself knows no scene. Main thread only.
#pragma once

void registerScenes();
