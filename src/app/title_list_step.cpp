#include "app/title_list_step.h"

#include "maplist/mod_strings.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace quarnel {
namespace {

// "C:\..." or "C:/...", or a network path "\\server\share\...".
bool IsAbsoluteFolder(const std::string& folder) {
    const bool drive = folder.size() >= 3 && AsciiUpper(folder[0]) >= 'A' && AsciiUpper(folder[0]) <= 'Z' &&
                       folder[1] == ':' && IsSeparator(folder[2]);
    const bool network = folder.size() >= 3 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
    return drive || network;
}

}  // namespace

ProgramArguments ParseProgramArguments(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != kSaveTitleListOption) return {};
    if (args.size() != 2 || !IsAbsoluteFolder(args[1])) return {.mode = ProgramArguments::Mode::Refused, .folder = {}};
    return {.mode = ProgramArguments::Mode::SaveTitleList, .folder = args[1]};
}

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-commandlinetoargvw
// Backslashes are literal except before a quotation mark: there 2n of them
// give n and the mark ends the quoted part, 2n + 1 give n and a literal mark.
std::string QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string SaveTitleListParameters(const std::string& folder) {
    return std::string(kSaveTitleListOption) + " " + QuoteArgument(folder);
}

int SaveTitleListInto(Platform& platform, const std::string& folder) {
    std::string target = folder;
    if (!target.empty() && !IsSeparator(target.back())) target += '\\';
    target += "mod.str";
    try {
        return WriteModStrings(platform, target);
    } catch (...) {
        // The file was created; what went wrong after that (the short write,
        // a failing close) left it incomplete.
        return kTitleListStreamWriteError;
    }
}

void SaveTitleListStep(Platform& platform, const std::string& archivePath, ElevatedStarter& starter) {
    const std::string target = ModStringsPath(archivePath);
    const int code = WriteModStrings(platform, target);
    if (code == 0) return;
    if (code != kAccessDenied || platform.IsElevated()) throw CannotCreateModStrings(platform, target, code);

    // The elevated process starts in a folder of its own: it gets the folder
    // made absolute here.
    const int outcome = starter.RunElevated(SaveTitleListParameters(FolderPart(platform.AbsolutePath(target))));
    if (outcome == kTitleListWritten) return;
    if (outcome == kTitleListStreamWriteError) throw Error("Stream write error");
    // A folder that cannot be made absolute is refused there; the reason the
    // list is missing is then still the first one.
    throw CannotCreateModStrings(platform, target, outcome == kTitleListArgumentsRefused ? code : outcome);
}

}  // namespace quarnel
