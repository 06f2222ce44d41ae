#include "app/install_dir.h"

namespace quarnel {

std::string ArchivePathInInstallDir(const std::string& installDir) {
    std::string path = installDir;
    // UTF-8: a last byte of 0x5C is a backslash, never half of a character.
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + "Data\\MapsCampaign.big";
}

}  // namespace quarnel
