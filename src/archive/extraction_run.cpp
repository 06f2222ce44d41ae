// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/extraction_run.h"

#include "archive/output_folders.h"
#include "archive/progress_range.h"
#include "archive/trace.h"
#include "base/paths.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

// Enough for every folder of a real archive, far below the descriptors a
// POSIX process may hold: an archive of more folders has them opened again.
constexpr std::size_t kMostHeldFolders = 256;

// Makes the output's folder and writes the entry's bytes. What the run wrote
// before is never taken for a killed run's leftover.
void Save(Platform& platform, OutputFolders& folders, const EntryOutput& output, const WalkedEntry& entry,
          const std::set<std::string>& written) {
    if (folders.HeldBelowMaps() >= kMostHeldFolders) folders.ReleaseBelowMaps();
    // One level only, and its outcome is not looked at: a missing parent, or
    // a link on the way, shows up where the file is created.
    const OutputFolders::Reached reached = folders.Reach(output, output.folders.size(), true);
    platform.Trace(trace::SavingFile());
    if (reached.folder == nullptr) {
        if (reached.stop == EntryKind::Missing || reached.stop == EntryKind::File) throw IoFailure(kPathNotFound);
        // Refused as a folder that cannot be opened is, naming it.
        Error error = IoFailure(kAccessDenied);
        error.SetPath(reached.at);
        throw error;
    }
    // In one write, to a file that appears whole or not at all; the zeros of
    // a stream that stops short are set, not written.
    WholeFile file = WholeFile::Create(platform, *reached.folder, output.name, ShareMode::ReadWrite, written);
    file.Write(entry.Bytes(), entry.ByteCount());
    if (entry.FileSize() != entry.ByteCount()) file.SetSize(entry.FileSize());
    file.MoveIntoPlace();
}

}  // namespace

ExtractionRun::ExtractionRun(Platform& platform, ExtractionHost& host) : platform_(platform), host_(host) {}

RunOutcome ExtractionRun::Run() {
    written_ = skipped_ = 0;
    writtenPaths_.clear();
    mapFolders_.clear();
    platform_.Trace(trace::InitializingExtraction());

    OutputWalk walk(platform_, host_.ArchivePath());
    const RunOutcome opened = walk.Open();
    if (opened == RunOutcome::ArchiveNotFound) host_.ShowStatus(RunStatus::ArchiveNotFound);
    if (opened != RunOutcome::Done) return opened;
    platform_.Trace(trace::ProcessingFiles(walk.Count()));

    // 0 entries give a maximum of -1, which the range rule refuses: that is
    // where such a run ends, before the host is asked to show anything. A
    // count above 2^31 wraps to a negative maximum and ends there too.
    ProgressRange progress;
    progress.SetMax(static_cast<std::int32_t>(walk.Count() - 1));
    progress.SetMin(0);
    host_.SetProgressMax(progress.Max());
    host_.SetProgressMin(progress.Min());
    host_.SetProgressPosition(progress.Min());
    host_.ShowStatus(RunStatus::Extracting);

    OutputFolders folders(platform_);
    for (std::uint32_t index = 0; !walk.AtEnd(); ++index) ExtractEntry(walk, folders, index);

    // Read anew: the field stays editable during the run.
    host_.SaveTitleList(host_.ArchivePath());
    host_.ShowStatus(RunStatus::Done);
    walk.Close();
    return RunOutcome::Done;
}

void ExtractionRun::ExtractEntry(OutputWalk& walk, OutputFolders& folders, std::uint32_t index) {
    WalkedEntry entry = walk.Next();
    platform_.Trace(trace::CreatingDirectories());
    // Asked for each entry: an edit of the maps folder during the run counts.
    const EntryOutput output = walk.OutputFor(entry, host_.MapsPath());
    if (output.written) {
        Concerning(output.path, [&] { Save(platform_, folders, output, entry, writtenPaths_); });
        writtenPaths_.insert(PathKey(output.path));
        if (!output.folders.empty()) mapFolders_.insert(PathKey(output.folders.front()));
        ++written_;
    } else {
        ++skipped_;
    }

    platform_.Trace(trace::FreeingMemory());
    entry.Release();
    host_.SetProgressPosition(static_cast<std::int32_t>(index));
    host_.ProcessMessages();
}

}  // namespace quarnel
