// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-extract stopped by SIGINT or SIGTERM in the middle of a run. The
// run traces to a pipe of one page that the test reads line by line, so the
// tool is never more than a few entries ahead of the moment the signal is
// sent, and the signal always lands in the middle of the run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "support/fixture_data.h"
#include "support/process.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 200;

std::string Content(int i) { return "entry " + std::to_string(i) + " " + std::string(2000, 'x'); }

struct Stopped {
    int status = 0;
    std::string err;
};

// Runs the tool with --trace on the archive and sends `signal` once it has
// saved its third file. SIGINT and SIGTERM are reset to their default for the
// child, since a test runner in the background may have this process ignore
// SIGINT; with `ignoreInterrupt` the child starts ignoring SIGINT, as such a
// job of a shell does.
Stopped RunAndSignal(const fs::path& archive, const fs::path& maps, int signal, bool ignoreInterrupt) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> args;
    if (ignoreInterrupt) args = {"/bin/sh", "-c", "trap '' INT; exec \"$0\" \"$@\""};
    args.insert(args.end(), {BuiltProgram("quarnel-extract").string(), "--trace", archive.string(), maps.string()});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeFds[1]);
    if (spawned != 0) throw std::runtime_error("posix_spawn failed");

    Stopped result;
    int saved = 0;
    std::size_t scanned = 0;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) continue;  // EINTR
        result.err.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t at; saved < 3 && (at = result.err.find("BIG4 -> Saving file.", scanned)) != std::string::npos;) {
            scanned = at + 1;
            if (++saved == 3) kill(child, signal);
        }
    }
    close(pipeFds[0]);
    while (waitpid(child, &result.status, 0) < 0) {
    }
    return result;
}

class StopSignalTest : public testing::Test {
protected:
    StopSignalTest() {
        std::vector<Big4Entry> entries;
        for (int i = 0; i < kEntries; ++i)
            entries.push_back({"data\\maps\\official\\camp_x" + std::to_string(i % 5) + "\\e" + std::to_string(i) +
                                   ".txt",
                               ToBytes(Content(i))});
        WriteBytes(Archive(), WriteBig4(entries));
        fs::create_directory(Maps());
    }
    fs::path Archive() const { return tmp_.Path() / "MapsCampaign.big"; }
    fs::path Maps() const { return tmp_.Path() / "Maps"; }

    TempDir tmp_;
};

class StopSignal : public StopSignalTest, public testing::WithParamInterface<int> {};

// It stops after the file it is writing: every file there is whole, no
// temporary file is left, the title list is not written, and it says so.
TEST_P(StopSignal, StopsAfterTheCurrentFileAndSaysWhatIsLeft) {
    const int signal = GetParam();
    const Stopped stopped = RunAndSignal(Archive(), Maps(), signal, false);
    ASSERT_TRUE(WIFEXITED(stopped.status)) << "ended by signal " << WTERMSIG(stopped.status);
    EXPECT_EQ(WEXITSTATUS(stopped.status), 128 + signal);

    int files = 0;
    for (const auto& item : fs::recursive_directory_iterator(tmp_.Path())) {
        const std::string name = item.path().filename().string();
        EXPECT_NE(name[0], '~') << item.path();
        if (!item.is_regular_file() || item.path().parent_path() == tmp_.Path()) continue;
        const int i = std::stoi(name.substr(1));
        EXPECT_EQ(ReadBytes(item.path()), ToBytes(Content(i))) << item.path();
        ++files;
    }
    EXPECT_GE(files, 3);
    EXPECT_LT(files, kEntries);
    EXPECT_FALSE(fs::exists(tmp_.Path() / "mod.str"));
    const std::string said = std::string("quarnel-extract: stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                             " after " + std::to_string(files) + " of " + std::to_string(kEntries) +
                             " entries.\nThe " + std::to_string(files) +
                             " files written so far are whole; the title list is not written.\nRun quarnel-extract "
                             "again to write everything, or again with --remove to take it back out.\n";
    ASSERT_GE(stopped.err.size(), said.size());
    EXPECT_EQ(stopped.err.substr(stopped.err.size() - said.size()), said);
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, StopSignal, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Int" : "Term");
                         });

// Started ignoring SIGINT, it keeps ignoring it, as its parent asked, and runs
// to the end.
TEST_F(StopSignalTest, AnInterruptItWasStartedIgnoringLetsTheRunFinish) {
    const Stopped stopped = RunAndSignal(Archive(), Maps(), SIGINT, true);
    ASSERT_TRUE(WIFEXITED(stopped.status)) << "ended by signal " << WTERMSIG(stopped.status);
    EXPECT_EQ(WEXITSTATUS(stopped.status), 0) << stopped.err.substr(stopped.err.size() - 300);
    EXPECT_EQ(ReadBytes(Maps() / "MAP_MP_COOP_x4" / ("e" + std::to_string(kEntries - 1) + ".txt")),
              ToBytes(Content(kEntries - 1)));
    EXPECT_TRUE(fs::exists(tmp_.Path() / "mod.str"));
}

}  // namespace
}  // namespace quarnel::test
