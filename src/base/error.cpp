// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"

#include "base/text_format.h"
#include "base/translatable.h"

namespace quarnel {
namespace {

// The marked text of a code that has one of its own, or null.
const char* IoFailureText(int code) {
    switch (code) {
    case kFileNotFound: return N_("File not found");
    case kPathNotFound: return N_("Invalid filename");
    case kTooManyOpenFiles: return N_("Too many open files");
    case kAccessDenied: return N_("File access denied");
    case kIoReadBeyondEnd: return N_("Read beyond end of file");
    case kIoDiskFull: return N_("Disk full");
    case kIoInvalidNumericInput: return N_("Invalid numeric input");
    default: return nullptr;
    }
}

}  // namespace

Error::Error(std::string id, std::vector<std::string> arguments, int ioCode)
    : id_(std::move(id)),
      arguments_(std::move(arguments)),
      message_(FormatText(id_, arguments_)),
      ioCode_(ioCode) {}

Error IoFailure(int code) {
    if (const char* text = IoFailureText(code)) return Error(text, {}, code);
    return Error(N_("I/O error %d"), {std::to_string(code)}, code);
}

std::string WithFullStop(const std::string& message) {
    if (message.empty()) return message;
    const auto last = static_cast<unsigned char>(message.back());
    return last > '.' ? message + "." : message;
}

}  // namespace quarnel
