// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A game's Data folder that the player may not write: the maps are written,
// the title list is not, and the tool says both, names the folder and says
// to make it writable. Root ignores file permissions, so as root the tool
// runs as the unprivileged user nobody (setpriv).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "support/fixture_data.h"
#include "support/process.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;

RunResult RunUnprivileged(const fs::path& program, const std::vector<std::string>& args, const fs::path& capture) {
    std::vector<std::string> command;
    if (geteuid() == 0) command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    command.push_back(program.string());
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (capture / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (capture / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    const auto text = [&](const char* name) {
        const std::vector<std::uint8_t> bytes = ReadBytes(capture / name);
        return std::string(bytes.begin(), bytes.end());
    };
    return {.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1, .out = text("stdout"), .err = text("stderr")};
}

TEST(TitleList, AReadOnlyDataFolderKeepsTheMapsAndSaysHowToGetTheList) {
    TempDir tmp;
    const fs::path data = tmp.Path() / "game" / "Data";
    const fs::path maps = tmp.Path() / "Maps";
    const fs::path capture = tmp.Path() / "capture";
    fs::create_directories(data);
    fs::create_directories(maps);
    fs::create_directories(capture);
    WriteBytes(data / "MapsCampaign.big", WriteBig4({{"data\\maps\\official\\camp_x\\camp_x.map", ToBytes("map")}}));
    // The program, and every folder it goes through, open to the other user.
    fs::copy_file(BuiltProgram("quarnel-extract"), tmp.Path() / "quarnel-extract");
    fs::permissions(tmp.Path(), fs::perms(0755));
    fs::permissions(maps, fs::perms(0777));
    fs::permissions(data, fs::perms(0555));

    const RunResult run =
        RunUnprivileged(tmp.Path() / "quarnel-extract", {(data / "MapsCampaign.big").string(), maps.string()}, capture);
    fs::permissions(data, fs::perms(0755));

    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "quarnel-extract: 1 map folder (1 file) written in " + maps.string() +
                           "\nNo entry of the archive was skipped.\n");
    EXPECT_EQ(run.err, "quarnel-extract: Cannot create file \"" + (data / "mod.str").string() +
                           "\". Permission denied.\n"
                           "The maps are written, but the title list mod.str is missing: the game would list the maps "
                           "under their file names.\n"
                           "Make the folder " + data.string() +
                           " writable for the user who plays the game, then try again.\n");
    EXPECT_EQ(run.err.find("sudo"), std::string::npos);
    EXPECT_EQ(ReadBytes(maps / "MAP_MP_COOP_x" / "MAP_MP_COOP_x.map"), ToBytes("map"));
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(data), fs::directory_iterator()),
              std::vector<fs::path>{data / "MapsCampaign.big"});
}

}  // namespace
}  // namespace quarnel::test
