// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The one error type for what the user reads.
//
// An Error carries its text as the program marks it (its id, an English
// format of base/text_format.h) and the arguments of its placeholders, so
// that the window can show it translated; Message() is the English text, as
// the error box shows it before the full-stop rule. It also carries the I/O
// code when it is an I/O failure (0 otherwise), and the path it concerns where
// there is one. The window's error box shows it with WithFullStop(), then its
// path and what to do (base/error_advice.h); the command-line tool prints the
// same texts and exits 1.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace quarnel {

class Error : public std::exception {
public:
    explicit Error(std::string id, std::vector<std::string> arguments = {}, int ioCode = 0);

    const std::string& Message() const noexcept { return message_; }
    // The marked English format and its arguments, for Language::ErrorText.
    const std::string& Id() const noexcept { return id_; }
    const std::vector<std::string>& Arguments() const noexcept { return arguments_; }
    // The code of an I/O failure, also of one with a text of its own (the
    // title list's); 0 for every other error.
    int IoCode() const noexcept { return ioCode_; }
    bool IsIoFailure() const noexcept { return ioCode_ != 0; }
    // The file or folder the failure concerns, as the program names it; empty
    // when it concerns none.
    const std::string& Path() const noexcept { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string id_;
    std::vector<std::string> arguments_;
    std::string message_;
    int ioCode_;
    std::string path_;
};

// Runs `step`; an Error it raises that names no path yet is raised on naming
// `path`.
template <typename Step>
decltype(auto) Concerning(const std::string& path, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (Error& error) {
        if (error.Path().empty()) error.SetPath(path);
        throw;
    }
}
// Codes that the file layer raises itself, whatever the OS.
inline constexpr int kIoReadBeyondEnd = 100;        // a read that moved fewer bytes than asked
inline constexpr int kIoDiskFull = 101;             // a write that moved fewer bytes than asked
inline constexpr int kIoFileNotOpen = 103;          // an operation on a file that is not open
inline constexpr int kIoInvalidNumericInput = 106;  // has a text of its own; never raised here

// Windows' error codes, which every backend raises for the OS's failures.
inline constexpr int kFileNotFound = 2;         // ERROR_FILE_NOT_FOUND
inline constexpr int kPathNotFound = 3;         // ERROR_PATH_NOT_FOUND
inline constexpr int kTooManyOpenFiles = 4;     // ERROR_TOO_MANY_OPEN_FILES
inline constexpr int kAccessDenied = 5;         // ERROR_ACCESS_DENIED
inline constexpr int kInvalidHandle = 6;        // ERROR_INVALID_HANDLE
inline constexpr int kNotEnoughMemory = 8;      // ERROR_NOT_ENOUGH_MEMORY
inline constexpr int kGeneralFailure = 31;      // ERROR_GEN_FAILURE
inline constexpr int kSharingViolation = 32;    // ERROR_SHARING_VIOLATION
inline constexpr int kFileExists = 80;          // ERROR_FILE_EXISTS
inline constexpr int kNoSpaceOnDisk = 112;      // ERROR_DISK_FULL
inline constexpr int kInvalidName = 123;        // ERROR_INVALID_NAME
inline constexpr int kFilenameTooLong = 206;    // ERROR_FILENAME_EXCED_RANGE
inline constexpr int kDeviceIoError = 1117;     // ERROR_IO_DEVICE
inline constexpr int kCancelled = 1223;         // ERROR_CANCELLED: the user declined, e.g. an elevation prompt
// ERROR_NEGATIVE_SEEK: kFirstUnreachablePosition and above cannot be reached.
inline constexpr int kIoNegativeSeek = 131;

// The I/O failure for a code, ready to throw: "File not found", "Disk full",
// ..., "I/O error %d" for any code without a text of its own.
Error IoFailure(int code);

// The error box's full-stop rule: a full stop is appended when the message is
// not empty and its last byte, taken unsigned, is above '.'. In UTF-8 a
// character beyond ASCII ends in a byte above 0x7F, so it gets one.
std::string WithFullStop(const std::string& message);

}  // namespace quarnel
