#include "text.h"

#include <windows.h>

namespace e2e {

namespace {

std::wstring toWide(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
    return w;
}

std::string fromWide(UINT codePage, const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

}  // namespace

std::wstring widen(const std::string& utf8) { return toWide(CP_UTF8, utf8); }
std::string narrow(const std::wstring& utf16) { return fromWide(CP_UTF8, utf16); }
std::string fromAnsi(const std::string& ansi) { return narrow(toWide(CP_ACP, ansi)); }

std::string asDebuggerReceives(const std::string& utf8) {
    return fromAnsi(fromWide(CP_ACP, widen(utf8)));
}

}  // namespace e2e
