// ScenePictures — the pictures each scene shows, taken from the asset manifest at build
// time, so the switch to a scene can decode them all in parallel before it is built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pictures of a scene class ("Bath", …); empty for an unknown name.
const std::vector<std::string>& scenePictures(std::string_view scene);
