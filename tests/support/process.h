// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Running the built programs from a test, and the files around them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quarnel::test {

struct RunResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a program of the build folder (mkbig, quarnel-extract) with the
// arguments, in workDir, and waits for it. The program's output is captured
// through files, so a chatty program cannot block on a full pipe. The
// program gets this process's environment with the variables of
// `environment` set to their values, or removed where the value is empty.
RunResult RunBuiltProgram(const std::string& name, const std::vector<std::string>& args,
                          const std::filesystem::path& workDir,
                          const std::map<std::string, std::string>& environment = {});

// The path of a program in the build folder.
std::filesystem::path BuiltProgram(const std::string& name);

// A fresh folder under the system's temporary folder, removed with its
// content at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Every regular file under root, keyed by its path relative to root with "/"
// between the parts.
std::map<std::string, std::vector<std::uint8_t>> ReadTree(const std::filesystem::path& root);

}  // namespace quarnel::test
