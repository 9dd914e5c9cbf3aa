#pragma once
// The behaviour gallery: one object per interaction behaviour, for play scripts that drive them through
// real input. Its board counts every event in prefs ("Gallery.Drag.onComplete") and shows the last one.
#include <string>

namespace lumi {

class Engine;

std::string GalleryResourceDir();
void StartGalleryScene(Engine& engine);

}  // namespace lumi
