// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_report.h"

#include <string.h>

#include <csignal>

#include "archive/big4_reader.h"
#include "archive/output_name.h"
#include "archive/unpack.h"
#include "base/error_advice.h"
#include "base/paths.h"
#include "cli/arguments.h"
#include "refpack/refpack.h"

namespace quarnel {
namespace {

// Writes the closing messages of a run to the stream the caller passes, and measures how much an
// archive would write. The summary and the stop message take their numbers from the run and the
// host, so they are meant for after the run has ended. WriteRunFailure builds on the error's
// advice and, for a full disk, calls BytesToWrite, which walks the whole archive again.
std::string Counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The folder the title list goes into, absolute, as the shell writes it.
std::string TitleListFolder(Platform& platform, const std::string& titleListPath) {
    const std::string folder = FolderPart(titleListPath);
    // A title list path without a folder part means the current folder, hence ".". The loop below
    // strips trailing slashes but stops at one character, so the root stays "/".
    std::string absolute = platform.AbsolutePath(folder.empty() ? "." : folder);
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return absolute;
}

}  // namespace

void WriteRunSummary(std::ostream& out, const ExtractionRun& run, const CliHost& host, const std::string& mapsFolder) {
    out << kProgram << ": " << Counted(run.MapFoldersWritten(), "map folder", "map folders") << " ("
        << Counted(run.EntriesWritten(), "file", "files") << ") written in " << mapsFolder << '\n';
    if (!host.TitleListFailed()) out << "The title list is " << ToShellPath(host.TitleListPath()) << ".\n";
    if (run.EntriesSkipped() == 0) {
        out << "No entry of the archive was skipped.\n";
    } else {
        out << Counted(run.EntriesSkipped(), "entry", "entries") << " of the archive "
            << (run.EntriesSkipped() == 1 ? "was" : "were")
            << " skipped: a name outside data\\maps\\official\\, or not a plain relative path, would land "
               "outside the maps folder.\n";
    }
    // The maps are promised under their titles, so this is said only when the title list was
    // written.
    if (!host.TitleListFailed()) {
        out << "In the game, the maps should be in the map list of skirmish and network games, under their "
               "titles.\n";
    }
}

void WriteRunFailure(std::ostream& err, Platform& platform, const Error& error, const std::string& archivePath) {
    const std::string message = WithFullStop(error.Message());
    const std::string path = ToShellPath(error.Path());
    err << kProgram << ": ";
    // The message may hold the path as the shell writes it or in absolute form; either keeps it
    // from being printed twice. An empty path is found in any message, so it counts as named.
    const bool named = message.find(path) != std::string::npos ||
                       message.find(platform.AbsolutePath(error.Path())) != std::string::npos;
    if (!path.empty() && !named) err << path << ": ";
    err << message << '\n';
    const std::optional<Advice> advice = AdviceFor(error, archivePath);
    if (!advice) return;
    err << advice->Text() << '\n';
    // The room needed is worth saying only for a full disk, and can be measured only when the
    // caller knew the archive.
    if (!IsDiskFull(error) || archivePath.empty()) return;
    try {
        err << NeededSpace(BytesToWrite(platform, archivePath)).Text() << '\n';
    } catch (const Error&) {
        // The archive that could be read a moment ago cannot now: the room it
        // needs goes unsaid.
    }
}

void WriteTitleListFailure(std::ostream& err, Platform& platform, const Error& failure,
                           const std::string& titleListPath) {
    // The message names the file.
    err << kProgram << ": " << WithFullStop(failure.Message()) << '\n';
    for (const Advice& line : TitleListAdvice(failure, TitleListFolder(platform, titleListPath)))
        err << line.Text() << '\n';
}

void WriteRunStopped(std::ostream& err, const ExtractionRun& run, const CliHost& host, int signal) {
    // sigabbrev_np gives "INT" for SIGINT, without the prefix, and null for a number it does not
    // know, which is then shown as "SIG?".
    const char* name = sigabbrev_np(signal);
    // Skipped entries count as dealt with: 10 written and 2 skipped read "after 12 of" the total.
    err << kProgram << ": stopped by SIG" << (name != nullptr ? name : "?") << " after "
        << run.EntriesWritten() + run.EntriesSkipped() << " of " << host.EntryCount() << " entries.\n"
        << "The " << Counted(run.EntriesWritten(), "file", "files")
        << " written so far are whole; the title list is not written.\n"
        << "Run quarnel-extract again to write everything, or again with --remove to take it back out.\n";
}

std::uint64_t BytesToWrite(Platform& platform, const std::string& archivePath) {
    Big4Reader reader(platform);
    // An archive that does not open this way counts as 0 bytes; other trouble arrives as an Error,
    // which WriteRunFailure catches.
    if (!reader.OpenArchive(archivePath)) return 0;
    std::uint64_t bytes = 0;
    for (std::uint32_t i = 0, count = reader.ReadArchiveHeader().FileCount; i < count; ++i) {
        ArchivedFile record;
        const PageBuffer stored = reader.ReadArchivedFile(record);
        // The unpacked size comes from the stored bytes and is put into the record before
        // OutputSize is asked about it.
        record.USize = RefPackUnpackedSize(stored.data(), record.Size);
        // Entries that are not written into the maps folder are read like the rest but add nothing
        // to the sum.
        if (IsWrittenIntoMapsFolder(reader.EntryName())) bytes += OutputSize(record);
    }
    reader.CloseArchive();
    return bytes;
}

}  // namespace quarnel
