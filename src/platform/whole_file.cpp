// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/whole_file.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "base/paths.h"
#include "base/unicode.h"

namespace quarnel {

namespace {

// The mark that begins a temporary name, and the one version 1.0.0 used,
// whose leftovers are still recognised.
constexpr std::string_view kTemporaryMark = "~";
constexpr std::string_view kEarlierTemporaryMark = "\xC7\x82";  // U+01C2 in UTF-8
// 40 bits: a name that was not there before the draw, whoever tries to guess it.
constexpr std::size_t kMostDrawn = 8;
constexpr std::string_view kDrawAlphabet = "0123456789abcdefghijklmnopqrstuv";
// Draws for a name that is taken all the same: by chance, or by a name of
// one character, which has room for no drawn character at all.
constexpr int kAttempts = 8;

// Where the rest of the name begins once whole characters have made room for
// `mark` and `drawn` characters: at least as many UTF-16 units as they take,
// and at least as many bytes, as far as the name reaches.
std::size_t RestStart(std::string_view name, std::string_view mark, std::size_t drawn) {
    std::size_t at = 0;
    std::size_t units = 0;
    while (at < name.size() && (units < drawn + 1 || at < drawn + mark.size())) {
        const std::string_view character = FirstCharacter(name.substr(at));
        units += Utf16Length(character);
        at += character.size();
    }
    return at;
}

std::size_t DrawnFor(std::string_view name) { return std::min(kMostDrawn, Utf16Length(name) - 1); }

bool IsDrawn(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return kDrawAlphabet.find(c) != std::string_view::npos; });
}

// `name` is `mark`, `drawn` characters of the draw alphabet, and the rest of
// `targetName` that they leave.
bool IsMarkDrawAndRest(std::string_view name, std::string_view mark, std::size_t drawn, std::string_view targetName) {
    const std::string_view rest = targetName.substr(RestStart(targetName, mark, drawn));
    return name.size() == mark.size() + drawn + rest.size() && name.starts_with(mark) &&
           IsDrawn(name.substr(mark.size(), drawn)) && EqualsIgnoringAsciiCase(name.substr(mark.size() + drawn), rest);
}

}  // namespace

std::string TemporaryPathFor(const std::string& target, std::uint64_t random) {
    const std::size_t nameAt = NameStart(target);
    const std::string_view name = std::string_view(target).substr(nameAt);
    if (name.empty()) return target;
    const std::size_t drawn = DrawnFor(name);
    std::string path = target.substr(0, nameAt);
    path += kTemporaryMark;
    for (std::size_t i = 0; i < drawn; ++i, random >>= 5) path += kDrawAlphabet[random % kDrawAlphabet.size()];
    path += name.substr(RestStart(name, kTemporaryMark, drawn));
    return path;
}

bool IsTemporaryNameFor(std::string_view name, const std::string& target) {
    const std::string_view targetName = std::string_view(target).substr(NameStart(target));
    if (targetName.empty()) return false;
    const std::size_t drawn = DrawnFor(targetName);
    return IsMarkDrawAndRest(name, kTemporaryMark, drawn, targetName) ||
           IsMarkDrawAndRest(name, kEarlierTemporaryMark, drawn, targetName) ||
           IsMarkDrawAndRest(name, kEarlierTemporaryMark, 0, targetName);
}

namespace {

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = AsciiUpper(c);
    return upper;
}

std::string RestKey(std::string_view mark, std::size_t drawn, std::string_view rest) {
    return std::string(mark) + static_cast<char>('0' + drawn) + UpperAscii(rest);
}

// Each key under which `name` would be a temporary name of some target: its
// mark, a count of drawn characters that follow it, and the rest.
template <typename Visit>
void ForEachRestKey(std::string_view name, Visit visit) {
    for (const std::string_view mark : {kTemporaryMark, kEarlierTemporaryMark}) {
        if (!name.starts_with(mark)) continue;
        for (std::size_t drawn = 0; drawn <= kMostDrawn && mark.size() + drawn <= name.size() &&
                                    IsDrawn(name.substr(mark.size(), drawn));
             ++drawn)
            visit(RestKey(mark, drawn, name.substr(mark.size() + drawn)));
    }
}

}  // namespace

ListedFolder::ListedFolder(Platform& platform, FolderHandle folder, std::string path)
    : handle_(folder), path_(std::move(path)) {
    for (const std::string& name : platform.NamesIn(folder, "")) Add(name);
}

std::string ListedFolder::Find(std::string_view name) const {
    const auto it = byKey_.find(UpperAscii(name));
    if (it == byKey_.end()) return "";
    const std::string exact(name);
    return it->second.count(exact) != 0 ? exact : *it->second.begin();
}

void ListedFolder::Add(const std::string& name) {
    if (!byKey_[UpperAscii(name)].insert(name).second) return;
    ForEachRestKey(name, [&](const std::string& key) { byRest_.emplace(key, name); });
}

std::vector<std::string> ListedFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& [key, spellings] : byKey_) names.insert(names.end(), spellings.begin(), spellings.end());
    return names;
}

// The three shapes IsTemporaryNameFor takes, each looked up by its key; the
// rule itself has the last word.
std::vector<std::string> ListedFolder::LeftoversOf(const std::string& target,
                                                   const std::set<std::string>& spared) const {
    if (target.empty()) return {};
    std::set<std::string> found;
    const auto look = [&](std::string_view mark, std::size_t drawn) {
        const std::string_view rest = std::string_view(target).substr(RestStart(target, mark, drawn));
        const auto [from, to] = byRest_.equal_range(RestKey(mark, drawn, rest));
        for (auto at = from; at != to; ++at) found.insert(at->second);
    };
    look(kTemporaryMark, DrawnFor(target));
    look(kEarlierTemporaryMark, DrawnFor(target));
    look(kEarlierTemporaryMark, 0);
    const std::string targetKey = PathKey(path_ + target);
    std::vector<std::string> leftovers;
    for (const std::string& name : found) {
        const std::string key = PathKey(path_ + name);
        if (key != targetKey && spared.count(key) == 0 && IsTemporaryNameFor(name, target)) leftovers.push_back(name);
    }
    return leftovers;
}

WholeFile WholeFile::Create(Platform& platform, ListedFolder& folder, const std::string& target, ShareMode share,
                            const std::set<std::string>& spared) {
    WholeFile file;
    file.platform_ = &platform;
    file.folder_ = &folder;
    file.target_ = target;
    file.share_ = share;
    for (const std::string& name : folder.LeftoversOf(target, spared))
        platform.RemoveFileIn(folder.Handle(), name, nullptr);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        file.handle_ = platform.CreateNewIn(folder.Handle(), TemporaryPathFor(target, platform.RandomNumber()), share);
        if (file.handle_ != kNoFile) return file;
    }
    throw IoFailure(kFileExists);
}

WholeFile::WholeFile(WholeFile&& other) noexcept { *this = std::move(other); }

WholeFile& WholeFile::operator=(WholeFile&& other) noexcept {
    if (this != &other) {
        Discard();
        platform_ = std::exchange(other.platform_, nullptr);
        folder_ = std::exchange(other.folder_, nullptr);
        target_ = std::move(other.target_);
        share_ = other.share_;
        handle_ = std::exchange(other.handle_, kNoFile);
    }
    return *this;
}

void WholeFile::MoveIntoPlace() {
    const std::string found = folder_->Find(target_);
    const std::string name = found.empty() ? target_ : found;
    platform_->MoveIntoPlaceIn(std::exchange(handle_, kNoFile), folder_->Handle(), name, share_);
    folder_->Add(name);
}

void WholeFile::Discard() noexcept {
    if (handle_ != kNoFile) platform_->Discard(std::exchange(handle_, kNoFile));
}

}  // namespace quarnel
