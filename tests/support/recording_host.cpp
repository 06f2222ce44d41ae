// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_host.h"

#include "maplist/mod_strings.h"

namespace quarnel::test {

RecordingHost::RecordingHost(Platform& platform, std::string archivePath, std::string mapsPath)
    : archivePath(std::move(archivePath)), mapsPath(std::move(mapsPath)), platform_(platform) {}

std::string RecordingHost::ArchivePath() {
    ++archivePathReads;
    return archivePath;
}

std::string RecordingHost::MapsPath() {
    ++mapsPathReads;
    return mapsPath;
}

void RecordingHost::ShowStatus(RunStatus status) {
    switch (status) {
    case RunStatus::ArchiveNotFound: events.push_back("status ArchiveNotFound"); return;
    case RunStatus::Extracting: events.push_back("status Extracting"); return;
    case RunStatus::Done: events.push_back("status Done"); return;
    }
}

void RecordingHost::SetProgressMax(std::int32_t max) {
    events.push_back("max " + std::to_string(max));
    progress.SetMax(max);
}

void RecordingHost::SetProgressMin(std::int32_t min) {
    events.push_back("min " + std::to_string(min));
    progress.SetMin(min);
}

void RecordingHost::SetProgressPosition(std::int32_t position) {
    events.push_back("position " + std::to_string(position));
    progress.SetPosition(position);
}

void RecordingHost::ProcessMessages() {
    events.push_back("messages");
    if (onMessages) onMessages();
}

void RecordingHost::SaveTitleList(const std::string& path) {
    events.push_back("title list " + path);
    SaveModStrings(platform_, path);
}

}  // namespace quarnel::test
