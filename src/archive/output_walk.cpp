// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/output_walk.h"

#include "archive/output_name.h"
#include "archive/trace.h"
#include "archive/unpack.h"
#include "base/paths.h"
#include "base/translatable.h"
#include "base/unicode.h"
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

}  // namespace

Error PathTooLongError(const std::string& name, const std::string& outputPath) {
    Error error(N_("Output path for archived file \"%s\" is longer than %d characters"),
                {name, std::to_string(kMaxPathLength)});
    error.SetPath(outputPath);
    return error;
}

const std::uint8_t* WalkedEntry::Bytes() const { return record_.USize != 0 ? unpacked_.pages.data() : stored_.data(); }

std::size_t WalkedEntry::ByteCount() const { return record_.USize != 0 ? unpacked_.count : record_.Size; }

std::uint64_t WalkedEntry::FileSize() const { return OutputSize(record_); }

void WalkedEntry::Release() {
    stored_.Release();
    unpacked_.pages.Release();
}

OutputWalk::OutputWalk(Platform& platform, const std::string& archivePath)
    : platform_(platform), archivePath_(archivePath), reader_(platform) {}

RunOutcome OutputWalk::Open() {
    if (platform_.KindOf(archivePath_) != EntryKind::File) {
        platform_.Trace(trace::ArchiveNotFound());
        return RunOutcome::ArchiveNotFound;
    }
    if (!Concerning(archivePath_, [&] { return reader_.OpenArchive(archivePath_); })) {
        reader_.CloseArchive();
        return RunOutcome::NotBig4;
    }
    count_ = Concerning(archivePath_, [&] { return reader_.ReadArchiveHeader().FileCount; });
    return RunOutcome::Done;
}

WalkedEntry OutputWalk::Next() {
    return Concerning(archivePath_, [&] {
        WalkedEntry entry;
        entry.stored_ = reader_.ReadArchivedFile(entry.record_);
        ++next_;
        entry.record_.USize = RefPackUnpackedSize(entry.stored_.data(), entry.record_.Size);
        entry.name_ = reader_.EntryName();
        TraceRecord(platform_, entry.record_, entry.name_);
        entry.unpacked_ = Unpack(platform_, entry.record_, entry.name_, entry.stored_);
        return entry;
    });
}

EntryOutput OutputWalk::OutputFor(const WalkedEntry& entry, const std::string& mapsPath) {
    EntryOutput output;
    output.path = MakeOutputName(entry.Name(), mapsPath);
    platform_.Trace(trace::OutputFileName(output.path));
    if (!IsWrittenIntoMapsFolder(entry.Name())) return output;
    if (Utf16Length(output.path) > kMaxPathLength) throw PathTooLongError(entry.Name(), output.path);
    output.written = true;
    output.maps = mapsPath;
    if (!output.maps.empty() && output.maps.back() != '\\') output.maps += '\\';
    // The renaming keeps the maps folder's text, so the entry's part follows it.
    const std::string_view rest = std::string_view(output.path).substr(output.maps.size());
    for (const std::string_view part : PathParts(rest)) output.folders.emplace_back(part);
    output.name = output.folders.back();
    output.folders.pop_back();
    const std::size_t lastBackslash = rest.rfind('\\');
    output.created = lastBackslash == std::string_view::npos ? 0 : PathParts(rest.substr(0, lastBackslash)).size();
    return output;
}

void OutputWalk::Close() {
    Concerning(archivePath_, [&] { reader_.CloseArchive(); });
}

}  // namespace quarnel
