// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostic trace lines of the reader and the run, formatted in one
// place. Each function returns one whole line, ready for Platform::Trace.
//
// Numbers follow the lines' two placeholders: %d is the value taken as a
// signed 32-bit number (2^31 and more print negative), %X is upper-case hex
// without leading zeros, after a literal "0x" that the line itself carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel::trace {

// Every line begins so, the window's own lines too.
inline constexpr std::string_view kLineStart = "BIG4 -> ";

// A name of more bytes than this in the archive is warned about before its
// name line.
inline constexpr std::size_t kNameWarningLength = 250;

// The placeholders on their own.
std::string Signed(std::uint32_t value);  // %d
std::string Hex(std::uint32_t value);     // %X

// The reader.
std::string OpeningArchive(std::string_view path);
std::string HeaderOk();
std::string ArchiveSize(std::uint32_t archiveSize);
std::string ArchiveSizeMismatch(std::uint64_t actualSize, std::uint32_t archiveSize);
std::string FoundFiles(std::uint32_t fileCount);
std::string FileInfoBlockSize(std::uint32_t fileInfoSize);
std::string HeaderBiggerThanArchive(std::uint32_t fileInfoSize, std::uint64_t actualSize);
std::string CopyingName();
std::string ReadingData();

// The run.
std::string InitializingExtraction();
std::string ArchiveNotFound();
std::string ProcessingFiles(std::uint32_t fileCount);
std::string NameTooLong();
// The name as the reader gives it, in UTF-8: at most the 256 characters of
// its field, since each byte of the record gives at most one.
std::string EntryName(std::string_view name);
std::string EntryAddr(std::uint32_t addr);
std::string EntrySize(std::uint32_t size);
std::string EntryUSize(std::uint32_t usize);
std::string Decompressing();
std::string DecompressedSizeMismatch(std::uint64_t produced, std::uint32_t usize);
std::string CreatingDirectories();
// The path is appended as it is: it is never taken as a format.
std::string OutputFileName(std::string_view path);
std::string SavingFile();
std::string FreeingMemory();

}  // namespace quarnel::trace
