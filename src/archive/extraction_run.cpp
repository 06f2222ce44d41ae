// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/extraction_run.h"

#include "archive/big4_reader.h"
#include "archive/output_name.h"
#include "archive/output_walk.h"
#include "archive/progress_range.h"
#include "archive/trace.h"
#include "base/paths.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

// Makes the output's folder and writes the entry's bytes. What the run wrote
// before is never taken for a killed run's leftover.
void Save(Platform& platform, const std::string& outputPath, const WalkedEntry& entry,
          const std::set<std::string>& written) {
    // One level only, and its outcome is not looked at: a missing parent
    // shows up as the file creation's failure.
    const std::string folder = FolderPart(outputPath);
    if (!folder.empty()) platform.CreateFolder(folder);
    platform.Trace(trace::SavingFile());
    // In one write, to a file that appears whole or not at all; the zeros of
    // a stream that stops short are set, not written.
    WholeFile file = WholeFile::Create(platform, outputPath, ShareMode::ReadWrite, written);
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

    const std::string archivePath = host_.ArchivePath();
    if (!platform_.FileExists(archivePath)) {
        platform_.Trace(trace::ArchiveNotFound());
        host_.ShowStatus(RunStatus::ArchiveNotFound);
        return RunOutcome::ArchiveNotFound;
    }

    // The reader belongs to this run alone: a run started from ProcessMessages
    // has its own and leaves this one's file and position alone.
    Big4Reader reader(platform_);
    if (!Concerning(archivePath, [&] { return reader.OpenArchive(archivePath); })) {
        reader.CloseArchive();
        return RunOutcome::NotBig4;
    }
    const std::uint32_t count = Concerning(archivePath, [&] { return reader.ReadArchiveHeader().FileCount; });
    platform_.Trace(trace::ProcessingFiles(count));

    // 0 entries give a maximum of -1, which the range rule refuses: that is
    // where such a run ends, before the host is asked to show anything. A
    // count above 2^31 wraps to a negative maximum and ends there too.
    ProgressRange progress;
    progress.SetMax(static_cast<std::int32_t>(count - 1));
    progress.SetMin(0);
    host_.SetProgressMax(progress.Max());
    host_.SetProgressMin(progress.Min());
    host_.SetProgressPosition(progress.Min());
    host_.ShowStatus(RunStatus::Extracting);

    OutputWalk walk(platform_, reader, count);
    for (std::uint32_t index = 0; !walk.AtEnd(); ++index) ExtractEntry(walk, archivePath, index);

    // Read anew: the field stays editable during the run.
    host_.SaveTitleList(host_.ArchivePath());
    host_.ShowStatus(RunStatus::Done);
    reader.CloseArchive();
    return RunOutcome::Done;
}

void ExtractionRun::ExtractEntry(OutputWalk& walk, const std::string& archivePath, std::uint32_t index) {
    WalkedEntry entry = Concerning(archivePath, [&] { return walk.Next(); });
    platform_.Trace(trace::CreatingDirectories());
    // Asked for each entry: an edit of the maps folder during the run counts.
    const EntryOutput output = entry.OutputFor(host_.MapsPath());
    platform_.Trace(trace::OutputFileName(output.path));
    switch (output.verdict) {
    case EntryOutput::Verdict::Written:
        Concerning(output.path, [&] { Save(platform_, output.path, entry, writtenPaths_); });
        writtenPaths_.insert(PathKey(output.path));
        // A written name begins with the official folder; what it names
        // below that up to a separator is a map's folder.
        if (const std::size_t cut = entry.Name().find_first_of("\\/", kOfficialMapsFolder.size());
            cut != std::string::npos)
            mapFolders_.insert(PathKey(entry.Name().substr(kOfficialMapsFolder.size(), cut - kOfficialMapsFolder.size())));
        ++written_;
        break;
    case EntryOutput::Verdict::Skipped: ++skipped_; break;
    case EntryOutput::Verdict::PathTooLong: throw PathTooLongError(entry.Name(), output.path);
    }

    platform_.Trace(trace::FreeingMemory());
    entry.Release();
    host_.SetProgressPosition(static_cast<std::int32_t>(index));
    host_.ProcessMessages();
}

}  // namespace quarnel
