#include "archive/extraction_run.h"

#include "archive/big4_reader.h"
#include "archive/output_name.h"
#include "archive/page_buffer.h"
#include "archive/progress_range.h"
#include "archive/trace.h"
#include "archive/unpack.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text_format.h"
#include "platform/translatable.h"
#include "platform/unicode.h"
#include "platform/whole_file.h"
#include "refpack/refpack.h"

namespace quarnel {

namespace {

// The record as the trace shows it, up to "Decompressing archived file.",
// which every entry gets, stored plain or not. The warning counts the name's
// bytes in the archive, not those of its UTF-8 form.
void TraceRecord(Platform& platform, const ArchivedFile& record, const std::string& name) {
    if (record.NameText().size() > trace::kNameWarningLength) platform.Trace(trace::NameTooLong());
    platform.Trace(trace::EntryName(name));
    platform.Trace(trace::EntryAddr(record.Addr));
    platform.Trace(trace::EntrySize(record.Size));
    if (record.USize != 0) platform.Trace(trace::EntryUSize(record.USize));
    platform.Trace(trace::Decompressing());
}

// The entry's output path, traced whether or not the entry is written. The
// maps folder is asked for each entry: an edit during the run counts.
std::string NameOutput(Platform& platform, ExtractionHost& host, const std::string& name) {
    platform.Trace(trace::CreatingDirectories());
    const std::string outputPath = MakeOutputName(name, host.MapsPath());
    platform.Trace(trace::OutputFileName(outputPath));
    return outputPath;
}

// Checks the output path, makes its folder and writes the entry's bytes.
void Save(Platform& platform, const std::string& name, const std::string& outputPath, const std::uint8_t* data,
          std::uint64_t count) {
    if (Utf16Length(outputPath) > kMaxPathLength)
        throw Error(FormatText(N_("Output path for archived file \"%s\" is longer than %d characters"),
                               {name, std::to_string(kMaxPathLength)}));
    // One level only, and its outcome is not looked at: a missing parent
    // shows up as the file creation's failure.
    const std::string folder = FolderPart(outputPath);
    if (!folder.empty()) platform.CreateFolder(folder);
    platform.Trace(trace::SavingFile());
    // In one write, to a file that appears whole or not at all.
    WriteWholeFile(platform, outputPath, data, static_cast<std::size_t>(count), ShareMode::ReadWrite);
}

}  // namespace

ExtractionRun::ExtractionRun(Platform& platform, ExtractionHost& host) : platform_(platform), host_(host) {}

RunOutcome ExtractionRun::Run() {
    written_ = skipped_ = 0;
    // The entries' buffers are kept for the next entry (page_allocator.h);
    // once the run is over, successful or not, they go back to the system.
    struct KeptPagesReturn {
        Platform& platform;
        ~KeptPagesReturn() { platform.ReleaseKeptPages(); }
    } keptPagesReturn{platform_};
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
    if (!reader.OpenArchive(archivePath)) {
        reader.CloseArchive();
        return RunOutcome::NotBig4;
    }
    const std::uint32_t count = reader.ReadArchiveHeader().FileCount;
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

    for (std::uint32_t index = 0; index < count; ++index) ExtractEntry(reader, index);

    // Read anew: the field stays editable during the run.
    host_.SaveTitleList(host_.ArchivePath());
    host_.ShowStatus(RunStatus::Done);
    reader.CloseArchive();
    return RunOutcome::Done;
}

void ExtractionRun::ExtractEntry(Big4Reader& reader, std::uint32_t index) {
    ArchivedFile record;
    PageBuffer stored = reader.ReadArchivedFile(record);
    record.USize = RefPackUnpackedSize(stored.data(), record.Size);
    const std::string name = reader.EntryName();
    TraceRecord(platform_, record, name);
    PageBuffer unpacked = Unpack(platform_, record, name, stored);

    const std::string outputPath = NameOutput(platform_, host_, name);
    if (IsPlainRelativePath(name)) {
        Save(platform_, name, outputPath, OutputBytes(record, stored, unpacked), OutputSize(record));
        ++written_;
    } else {
        ++skipped_;
    }

    platform_.Trace(trace::FreeingMemory());
    stored.Release();
    unpacked.Release();
    host_.SetProgressPosition(static_cast<std::int32_t>(index));
    host_.ProcessMessages();
}

}  // namespace quarnel
