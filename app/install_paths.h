#pragma once
// Where an installed or a built game finds its files, and where a player's screenshots go.
#include <string>

namespace lumi {

// The resources beside the executable's install (<prefix>/share/lumivale, for a relocated install
// too), else the source tree the build came from.
std::string DefaultResourceDir();

// The player's pictures folder (XDG_PICTURES_DIR, else ~/Pictures) when it exists, else "".
std::string PicturesDir();

}  // namespace lumi
