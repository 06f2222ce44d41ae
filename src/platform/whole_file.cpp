#include "platform/whole_file.h"

#include <utility>

namespace quarnel {

namespace {

constexpr char kTemporaryMark[] = "\xC7\x82";  // U+01C2 in UTF-8
constexpr std::size_t kTemporaryMarkBytes = sizeof kTemporaryMark - 1;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string TemporaryPathFor(const std::string& target) {
    // The name starts behind the last separator, or behind a drive's colon
    // ("C:mod.str"), as Windows reads a path.
    const std::size_t cut = target.find_last_of("\\/:");
    const std::size_t nameAt = cut == std::string::npos ? 0 : cut + 1;
    // Whole characters go, until at least as many bytes as the mark has.
    std::size_t restAt = nameAt;
    while (restAt < target.size() && restAt - nameAt < kTemporaryMarkBytes) {
        ++restAt;
        while (restAt < target.size() && IsUtf8Continuation(target[restAt])) ++restAt;
    }
    return target.substr(0, nameAt) + kTemporaryMark + target.substr(restAt);
}

WholeFile WholeFile::Create(Platform& platform, const std::string& target, ShareMode share) {
    WholeFile file;
    file.platform_ = &platform;
    file.target_ = target;
    file.temporary_ = TemporaryPathFor(target);
    file.share_ = share;
    file.file_ = File::Create(platform, file.temporary_, share);
    file.pending_ = true;
    return file;
}

WholeFile::WholeFile(WholeFile&& other) noexcept { *this = std::move(other); }

WholeFile& WholeFile::operator=(WholeFile&& other) noexcept {
    if (this != &other) {
        Discard();
        platform_ = std::exchange(other.platform_, nullptr);
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        share_ = other.share_;
        file_ = std::move(other.file_);
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

void WholeFile::MoveIntoPlace() {
    platform_->Replace(temporary_, target_, share_);
    pending_ = false;
}

// The file is closed before it is removed: Windows deletes no open file.
void WholeFile::Discard() noexcept {
    file_ = File();
    if (!pending_) return;
    pending_ = false;
    try {
        platform_->Remove(temporary_);
    } catch (...) {
    }
}

void WriteWholeFile(Platform& platform, const std::string& target, const void* data, std::size_t count,
                    ShareMode share) {
    WholeFile file = WholeFile::Create(platform, target, share);
    file.Write(data, count);
    file.Close();
    file.MoveIntoPlace();
}

}  // namespace quarnel
