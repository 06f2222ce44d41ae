#include "platform/error.h"

namespace quarnel {

std::string IoFailureMessage(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

Error IoFailure(int code) { return Error(IoFailureMessage(code), code); }

std::string WithFullStop(const std::string& message) {
    if (message.empty()) return message;
    const auto last = static_cast<unsigned char>(message.back());
    return last > '.' ? message + "." : message;
}

}  // namespace quarnel
