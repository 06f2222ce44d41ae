// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/trace.h"

namespace quarnel::trace {

namespace {

std::string Line(std::string_view text, std::string_view rest = {}) {
    std::string line(kLineStart);
    line += text;
    line += rest;
    return line;
}

}  // namespace

// Sizes that the file layer gives as 64-bit values are printed as the 32-bit
// numbers the lines carry: their low 32 bits, taken as signed.
std::string Signed(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)); }

std::string Hex(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return digits;
}

std::string OpeningArchive(std::string_view path) { return Line("Opening archive: ", path); }
std::string HeaderOk() { return Line("Header OK"); }
std::string ArchiveSize(std::uint32_t archiveSize) {
    return Line("Archive size: " + Signed(archiveSize) + " bytes.");
}
std::string ArchiveSizeMismatch(std::uint64_t actualSize, std::uint32_t archiveSize) {
    return Line("Warning: Actual archive size (" + Signed(static_cast<std::uint32_t>(actualSize)) +
                ") does not match expected header size (" + Signed(archiveSize) + ").");
}
std::string FoundFiles(std::uint32_t fileCount) {
    return Line("Found " + Signed(fileCount) + " archived files.");
}
std::string FileInfoBlockSize(std::uint32_t fileInfoSize) {
    return Line("File Information block size: 0x" + Hex(fileInfoSize));
}
std::string HeaderBiggerThanArchive(std::uint32_t fileInfoSize, std::uint64_t actualSize) {
    return Line("Warning: Actual header size (" + Signed(fileInfoSize) + ") is bigger than the archive (" +
                Signed(static_cast<std::uint32_t>(actualSize)) + ")!");
}
std::string CopyingName() { return Line("Copying archived file name."); }
std::string ReadingData() { return Line("Reading archived file data."); }

std::string InitializingExtraction() { return Line("Initializing Extraction..."); }
std::string ArchiveNotFound() { return Line("Error, archive not found."); }
std::string ProcessingFiles(std::uint32_t fileCount) {
    return Line("Processing " + Signed(fileCount) + " files:");
}
std::string NameTooLong() {
    return Line("Warning: Archived file name exceeded " + std::to_string(kNameWarningLength) + " characters!");
}
std::string EntryName(std::string_view name) { return Line("ArchivedFile.Name = ", name); }
std::string EntryAddr(std::uint32_t addr) { return Line("ArchivedFile.Addr = 0x" + Hex(addr)); }
std::string EntrySize(std::uint32_t size) { return Line("ArchivedFile.Size = 0x" + Hex(size)); }
std::string EntryUSize(std::uint32_t usize) { return Line("ArchivedFile.USize = 0x" + Hex(usize)); }
std::string Decompressing() { return Line("Decompressing archived file."); }
std::string DecompressedSizeMismatch(std::uint64_t produced, std::uint32_t usize) {
    return Line("Warning: Decompressed data size (" + Signed(static_cast<std::uint32_t>(produced)) +
                ") does not match expected header size (" + Signed(usize) + ").");
}
std::string CreatingDirectories() { return Line("Creating directories."); }
std::string OutputFileName(std::string_view path) { return Line("Output File Name: ", path); }
std::string SavingFile() { return Line("Saving file."); }
std::string FreeingMemory() { return Line("Freeing memory."); }

}  // namespace quarnel::trace
