#include "platform/error.h"

#include "platform/text_format.h"
#include "platform/translatable.h"

namespace quarnel {

std::string IoFailureMessage(int code) {
    switch (code) {
    case kFileNotFound: return N_("File not found");
    case kPathNotFound: return N_("Invalid filename");
    case kTooManyOpenFiles: return N_("Too many open files");
    case kAccessDenied: return N_("File access denied");
    case kIoReadBeyondEnd: return N_("Read beyond end of file");
    case kIoDiskFull: return N_("Disk full");
    case kIoInvalidNumericInput: return N_("Invalid numeric input");
    default: return FormatText(N_("I/O error %d"), {std::to_string(code)});
    }
}

Error IoFailure(int code) { return Error(IoFailureMessage(code), code); }

std::string WithFullStop(const std::string& message) {
    if (message.empty()) return message;
    const auto last = static_cast<unsigned char>(message.back());
    return last > '.' ? message + "." : message;
}

}  // namespace quarnel
