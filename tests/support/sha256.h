// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A small SHA-256 for checking decoded output against published digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarnel::test {

// Lower-case hex digest of data[0, size).
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

}  // namespace quarnel::test
