// A Platform that passes every call on to another one and takes the trace
// lines for itself: printed to a stream with --trace, dropped without it.
#pragma once

#include <ostream>

#include "platform/platform.h"

namespace quarnel {

class TracePlatform : public Platform {
public:
    TracePlatform(Platform& inner, std::ostream* traceOut) : inner_(inner), traceOut_(traceOut) {}

    void Trace(const std::string& line) override {
        if (traceOut_ != nullptr) *traceOut_ << line << '\n' << std::flush;
    }

    FileHandle OpenRead(const std::string& path) override { return inner_.OpenRead(path); }
    FileHandle Create(const std::string& path, ShareMode share) override { return inner_.Create(path, share); }
    void Read(FileHandle file, void* buffer, std::size_t count) override { inner_.Read(file, buffer, count); }
    void Write(FileHandle file, const void* buffer, std::size_t count) override {
        inner_.Write(file, buffer, count);
    }
    std::uint64_t Size(FileHandle file) override { return inner_.Size(file); }
    std::int32_t Position(FileHandle file) override { return inner_.Position(file); }
    void Seek(FileHandle file, std::uint32_t position) override { inner_.Seek(file, position); }
    void Close(FileHandle file) override { inner_.Close(file); }
    void* AllocatePages(std::uint64_t bytes) override { return inner_.AllocatePages(bytes); }
    void ReleasePages(void* pages) override { inner_.ReleasePages(pages); }
    bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
    bool FolderExists(const std::string& path) override { return inner_.FolderExists(path); }
    bool CreateFolder(const std::string& path) override { return inner_.CreateFolder(path); }
    std::int64_t FreeBytes(const std::string& driveRoot) override { return inner_.FreeBytes(driveRoot); }
    std::string AbsolutePath(const std::string& path) override { return inner_.AbsolutePath(path); }
    std::string SystemErrorText(int code) override { return inner_.SystemErrorText(code); }
    std::string AppDataFolder() override { return inner_.AppDataFolder(); }
    bool ReadMachineString(const std::string& key, const std::string& name, std::string& value) override {
        return inner_.ReadMachineString(key, name, value);
    }

private:
    Platform& inner_;
    std::ostream* traceOut_;
};

}  // namespace quarnel
