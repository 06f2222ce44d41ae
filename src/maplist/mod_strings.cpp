// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "maplist/mod_strings.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/text_format.h"
#include "base/translatable.h"
#include "platform/file.h"
#include "platform/whole_file.h"

namespace quarnel {

// Three groups of nine maps, each with its identifier and its title line.
const std::array<ModStringsGroup, 3> modStrings = {{
    {"// Soviet Union Titles",
     {{{"MAP_MP_COOP_s01_leningradcanals_tulm", "\"C1: Soviets 01 - Leningrad Canals\""},
      {"MAP_MP_COOP_s02_krasna45_tulm", "\"C1: Soviets 02 - Krasna-45\""},
      {"MAP_MP_COOP_s03_vladivostok_oskel", "\"C1: Soviets 03 - Vladivostok\""},
      {"MAP_MP_COOP_s04_geneva_brenv", "\"C1: Soviets 04 - Geneva\""},
      {"MAP_MP_COOP_s05_mykonos_faxen", "\"C1: Soviets 05 - Mykonos\""},
      {"MAP_MP_COOP_s06_iceland_brenv", "\"C1: Soviets 06 - Iceland\""},
      {"MAP_MP_COOP_s07_mountfuji_quorp", "\"C1: Soviets 07 - Mount Fuji\""},
      {"MAP_MP_COOP_s08_easterisland_lidrey", "\"C1: Soviets 08 - Easter Island\""},
      {"MAP_MP_COOP_s09_newyork_tulm", "\"C1: Soviets 09 - New York\""}}}},
    {"// Allies Titles",
     {{{"MAP_MP_COOP_a01_brightonbeach_faxen", "\"C2: Allies 01 - Brighton Beach\""},
      {"MAP_MP_COOP_a02_cannes_faxen", "\"C2: Allies 02 - Cannes\""},
      {"MAP_MP_COOP_a03_heidelberg_faxen", "\"C2: Allies 03 - Heidelberg\""},
      {"MAP_MP_COOP_a04_gibraltar_zanet", "\"C2: Allies 04 - Gibraltar\""},
      {"MAP_MP_COOP_a05_northsea_quorp", "\"C2: Allies 05 - North Sea\""},
      {"MAP_MP_COOP_a06_mountrushmore_quorp", "\"C2: Allies 06 - Mount Rushmore\""},
      {"MAP_MP_COOP_a07_tokyoharbor_oskel", "\"C2: Allies 07 - Tokyo Harbor\""},
      {"MAP_MP_COOP_a08_havana_tulm", "\"C2: Allies 08 - Havana\""},
      {"MAP_MP_COOP_a09_leningrad_tulm", "\"C2: Allies 09 - Leningrad\""}}}},
    {"// Japanese Titles",
     {{{"MAP_MP_COOP_j01_russianvillage_quorp", "\"C3: Japanese 01 - Russian Village\""},
      {"MAP_MP_COOP_j02_stalingrad_lidrey", "\"C3: Japanese 02 - Stalingrad\""},
      {"MAP_MP_COOP_j03_odessa_lidrey", "\"C3: Japanese 03 - Odessa\""},
      {"MAP_MP_COOP_j04_pearlharbor_oskel", "\"C3: Japanese 04 - Pearl Harbor\""},
      {"MAP_MP_COOP_j05_deepocean_oskel", "\"C3: Japanese 05 - Deep Ocean\""},
      {"MAP_MP_COOP_j06_losangeles_quorp", "\"C3: Japanese 06 - Los Angeles\""},
      {"MAP_MP_COOP_j07_yokohama_lidrey", "\"C3: Japanese 07 - Yokohama\""},
      {"MAP_MP_COOP_j08_kremlin_lidrey", "\"C3: Japanese 08 - Kremlin\""},
      {"MAP_MP_COOP_j09_amsterdam_brenv", "\"C3: Japanese 09 - Amsterdam\""}}}},
}};

// A record is label, title, END; one empty line between records, four
// between groups, every line ended by CR LF.
std::string ModStringsText() {
    std::string text;
    const auto line = [&text](std::string_view part) {
        text += part;
        text += "\r\n";
    };
    for (const ModStringsGroup& group : modStrings) {
        if (!text.empty()) text += "\r\n\r\n\r\n\r\n";
        line(group.header);
        for (const ModStringsRecord& map : group.maps) {
            if (&map != &group.maps.front()) line("");
            line(std::string("MAP:") + map.map);
            line(map.title);
            line("END");
        }
    }
    return text;
}

std::string ModStringsPath(const std::string& archivePath) {
    return FolderPart(archivePath) + std::string(kModStringsName);
}

namespace {

// The OS's texts end in a full stop and a line break; the message adds its
// own ending.
std::string TrimSystemText(std::string text) {
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        if (last > ' ' && last != '.' && last != 0x7F) break;
        text.pop_back();
    }
    return text;
}

}  // namespace

void SaveModStrings(Platform& platform, const std::string& archivePath) {
    const std::string path = ModStringsPath(archivePath);
    const ModStringsWrite write = WriteModStrings(platform, path);
    if (write.outcome != ModStringsWrite::Outcome::Written) throw ModStringsError(platform, path, write);
}

// Written through a temporary file beside it (whole_file.h), so a failure
// leaves the old list as it was. On Windows a target held open or marked
// read-only is refused by the move into place rather than by the creation,
// so the move's failure counts as a failed creation: the user reads what a
// failed creation has always said, and the old list is there as it would be
// after a failed creation.
ModStringsWrite WriteModStrings(Platform& platform, const std::string& targetPath) {
    const auto notCreated = [](const Error& error) {
        return ModStringsWrite{.outcome = ModStringsWrite::Outcome::NotCreated,
                               .code = error.IsIoFailure() ? error.IoCode() : kGeneralFailure};
    };
    // The archive's folder by its path, links and all, as the archive itself
    // is read: the list goes beside the archive that the run read.
    const std::string folderPath = FolderPart(targetPath);
    const HeldFolder held(platform, platform.OpenFolder(folderPath));
    if (!held.IsOpen()) return {.outcome = ModStringsWrite::Outcome::NotCreated, .code = kPathNotFound};
    ListedFolder folder(platform, held.Handle(), folderPath);
    WholeFile file;
    try {
        file = WholeFile::Create(platform, folder, targetPath.substr(folderPath.size()), ShareMode::None);
    } catch (const Error& error) {
        return notCreated(error);
    }
    const std::string text = ModStringsText();
    try {
        file.Write(text.data(), text.size());
    } catch (const Error&) {
        // The temporary file goes on the way out.
        return {.outcome = ModStringsWrite::Outcome::NotWritten, .code = 0};
    }
    try {
        file.MoveIntoPlace();
    } catch (const Error& error) {
        return notCreated(error);
    }
    return {};
}

Error ModStringsError(Platform& platform, const std::string& targetPath, const ModStringsWrite& write) {
    if (write.outcome == ModStringsWrite::Outcome::NotWritten) {
        Error error(N_("Stream write error"), {}, kIoDiskFull);
        error.SetPath(platform.AbsolutePath(targetPath));
        return error;
    }
    return CannotCreateModStrings(platform, targetPath, write.code);
}

Error CannotCreateModStrings(Platform& platform, const std::string& targetPath, int code) {
    const std::string path = platform.AbsolutePath(targetPath);
    Error error(N_("Cannot create file \"%s\". %s"), {path, TrimSystemText(platform.SystemErrorText(code))}, code);
    error.SetPath(path);
    return error;
}

}  // namespace quarnel
