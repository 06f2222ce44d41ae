// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/installation.h"

#include <algorithm>

namespace quarnel {
namespace {

const char* Presence(bool exists) { return exists ? "found  " : "missing"; }

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::string_view LauncherName(Launcher launcher) {
    switch (launcher) {
    case Launcher::SteamProton: return "Steam (Proton)";
    case Launcher::SteamShortcut: return "Steam (non-Steam game)";
    case Launcher::Heroic: return "Heroic";
    case Launcher::Bottles: return "Bottles";
    case Launcher::Lutris: return "Lutris";
    case Launcher::Wine: break;
    }
    return "Wine";
}

InstallationChoice ChooseInstallation(const std::vector<Installation>& found) {
    InstallationChoice choice;
    if (found.empty()) return choice;
    if (found.size() == 1) {
        choice.outcome = InstallationChoice::Outcome::Chosen;
        return choice;
    }
    const auto withArchive =
        std::count_if(found.begin(), found.end(), [](const Installation& i) { return i.archiveExists; });
    if (withArchive != 1) {
        choice.outcome = InstallationChoice::Outcome::Several;
        return choice;
    }
    choice.outcome = InstallationChoice::Outcome::Chosen;
    choice.onlyWithArchive = true;
    choice.index = static_cast<std::size_t>(
        std::find_if(found.begin(), found.end(), [](const Installation& i) { return i.archiveExists; }) -
        found.begin());
    return choice;
}

std::string FormatInstallations(const std::vector<Installation>& found) {
    std::string text;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Installation& one = found[i];
        text += '[';
        text += std::to_string(i + 1);
        text += "] ";
        text += LauncherName(one.launcher);
        text += "  " + one.prefix + "\n";
        text += std::string("    archive      ") + Presence(one.archiveExists) + "  " + one.archive + "\n";
        text += std::string("    maps folder  ") + Presence(one.mapsFolderExists) + "  " + one.mapsFolder + "\n";
        text += "    " + UserDataFolderLine(one.userData) + "\n";
        text += "    " + UseLocalUserMapsLine(one.useLocalUserMaps, one.useLocalUserMap) + "\n";
    }
    return text;
}

std::string FormatSearchPlaces(const std::vector<SearchPlace>& places) {
    std::string text;
    for (const SearchPlace& place : places) {
        text += "  " + Padded(place.what, 13) + place.path + ": " + place.outcome + "\n";
    }
    return text;
}

}  // namespace quarnel
