#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/error.h"

namespace quarnel {

FileComparison CompareFile(Platform& platform, const std::string& path, const void* data, std::size_t size) {
    const auto* expected = static_cast<const std::uint8_t*>(data);
    try {
        File file = File::OpenRead(platform, path);
        if (file.Size() != size) return FileComparison::Differs;
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::vector<std::uint8_t> piece(std::min(size, kPiece));
        for (std::size_t at = 0; at < size; at += piece.size()) {
            const std::size_t count = std::min(piece.size(), size - at);
            file.Read(piece.data(), count);
            if (std::memcmp(piece.data(), expected + at, count) != 0) return FileComparison::Differs;
        }
        file.Close();
        return FileComparison::Same;
    } catch (const Error& error) {
        return error.IoCode() == kSharingViolation ? FileComparison::InUse : FileComparison::Unreadable;
    }
}

}  // namespace quarnel
