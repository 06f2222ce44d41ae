#include "archive/extraction_run.h"

#include "archive/big4_reader.h"
#include "archive/output_name.h"
#include "archive/page_buffer.h"
#include "archive/trace.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "refpack/refpack.h"

namespace quarnel {

namespace {

// Room behind the declared size for a decoder that runs over it.
constexpr std::uint64_t kUnpackSpare = 4096;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Writes the whole buffer in one write. A file whose write failed is closed
// without a word, so that the write's own error is the one reported.
void WriteWholeFile(Platform& platform, const std::string& path, const std::uint8_t* data, std::uint64_t count) {
    File file = File::Create(platform, path, ShareMode::ReadWrite);
    file.Write(data, static_cast<std::size_t>(count));
    file.Close();
}

}  // namespace

ExtractionRun::ExtractionRun(Platform& platform, ExtractionHost& host) : platform_(platform), host_(host) {}

RunOutcome ExtractionRun::Run() {
    written_ = skipped_ = 0;
    platform_.Trace(trace::InitializingExtraction());

    const std::string archivePath = host_.ArchivePath();
    if (!platform_.FileExists(archivePath)) {
        platform_.Trace(trace::ArchiveNotFound());
        host_.SetStatus(StatusArchiveError);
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

    // 0 entries give a maximum of -1, which the progress bar refuses: that is
    // where such a run ends, before any status change.
    host_.SetProgressMax(static_cast<std::int32_t>(count - 1));
    host_.SetProgressMin(0);
    host_.SetProgressPosition(0);
    host_.SetStatus(StatusExtracting);

    for (std::uint32_t index = 0; index < count; ++index) ExtractEntry(reader, index);

    // Read anew: the field stays editable during the run.
    host_.SaveTitleList(host_.ArchivePath());
    host_.SetStatus(StatusDone);
    reader.CloseArchive();
    return RunOutcome::Done;
}

void ExtractionRun::ExtractEntry(Big4Reader& reader, std::uint32_t index) {
    ArchivedFile record;
    PageBuffer stored = reader.ReadArchivedFile(record);
    record.USize = RefPackUnpackedSize(stored.data(), record.Size);
    const std::string name(record.NameText());

    if (name.size() > trace::kNameWarningLength) platform_.Trace(trace::NameTooLong());
    platform_.Trace(trace::EntryName(name));
    platform_.Trace(trace::EntryAddr(record.Addr));
    platform_.Trace(trace::EntrySize(record.Size));
    if (record.USize != 0) platform_.Trace(trace::EntryUSize(record.USize));
    platform_.Trace(trace::Decompressing());

    PageBuffer unpacked;
    if (record.USize != 0) {
        // 64-bit, so a declared size near 4 GiB cannot wrap into a small buffer.
        unpacked = PageBuffer::Obtain(platform_, record.USize, kUnpackSpare);
        if (!unpacked.ok())
            throw Error("Not enough memory to unpack archived file " + Quoted(name) + " (" +
                        std::to_string(unpacked.capacity()) + " bytes)");
        const std::size_t produced = RefPackDecompress(unpacked.data(), static_cast<std::size_t>(unpacked.capacity()),
                                                       stored.data(), record.Size);
        if (produced != record.USize) platform_.Trace(trace::DecompressedSizeMismatch(produced, record.USize));
    }

    platform_.Trace(trace::CreatingDirectories());
    // The maps folder is asked for each entry: an edit during the run counts.
    const std::string outputPath = MakeOutputName(name, host_.MapsPath());
    platform_.Trace(trace::OutputFileName(outputPath));

    if (IsPlainRelativePath(name)) {
        if (outputPath.size() > kMaxPathLength)
            throw Error("Output path for archived file " + Quoted(name) + " is longer than " +
                        std::to_string(kMaxPathLength) + " characters");
        // One level only, and its outcome is not looked at: a missing parent
        // shows up as the file creation's failure.
        const std::string folder = FolderPart(outputPath);
        if (!folder.empty()) platform_.CreateFolder(folder);
        platform_.Trace(trace::SavingFile());
        if (record.USize != 0)
            WriteWholeFile(platform_, outputPath, unpacked.data(), record.USize);
        else
            WriteWholeFile(platform_, outputPath, stored.data(), record.Size);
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
