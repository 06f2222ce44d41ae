// SHA-256 of a byte string, as lower-case hex: the form of SHA256SUMS files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarnel::test {

std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

}  // namespace quarnel::test
