// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/output_walk.h"

#include "archive/output_name.h"
#include "archive/trace.h"
#include "archive/unpack.h"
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

EntryOutput WalkedEntry::OutputFor(const std::string& mapsPath) const {
    EntryOutput output;
    output.path = MakeOutputName(name_, mapsPath);
    if (!IsWrittenIntoMapsFolder(name_)) {
        output.verdict = EntryOutput::Verdict::Skipped;
    } else if (Utf16Length(output.path) > kMaxPathLength) {
        output.verdict = EntryOutput::Verdict::PathTooLong;
    } else {
        output.verdict = EntryOutput::Verdict::Written;
    }
    return output;
}

void WalkedEntry::Release() {
    stored_.Release();
    unpacked_.pages.Release();
}

OutputWalk::OutputWalk(Platform& platform, Big4Reader& reader, std::uint32_t count)
    : platform_(platform), reader_(reader), count_(count) {}

WalkedEntry OutputWalk::Next() {
    WalkedEntry entry;
    entry.stored_ = reader_.ReadArchivedFile(entry.record_);
    ++next_;
    entry.record_.USize = RefPackUnpackedSize(entry.stored_.data(), entry.record_.Size);
    entry.name_ = reader_.EntryName();
    TraceRecord(platform_, entry.record_, entry.name_);
    entry.unpacked_ = Unpack(platform_, entry.record_, entry.name_, entry.stored_);
    return entry;
}

}  // namespace quarnel
