// Where an entry of the archive is written: its name mapped into the maps
// folder, and the test that keeps a name from leaving it.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// The output path of an entry's name: every "data\maps\official\" becomes the
// maps folder (with a backslash added when it lacks one), then every "\camp_"
// becomes "\MAP_MP_COOP_". Both patterns are matched without regard to case,
// left to right, without overlaps. The name, the folder and the result are
// UTF-8.
std::string MakeOutputName(const std::string& name, const std::string& mapsPath);

// True when the name is a plain relative path: no leading "\" or "/", no
// colon, and no ".." component.
bool IsPlainRelativePath(std::string_view name);

}  // namespace quarnel
