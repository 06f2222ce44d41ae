// Streams written by the game editor's own encoder, not by ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "refpack/decode_support.h"
#include "refpack/refpack.h"
#include "support/sha256.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each file: "EAR\0", the unpacked size as a little-endian u32, then the stream.
constexpr std::size_t kWrapperBytes = 8;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RefPackRealStreamsTest, EditorStreamsDecodeToPublishedDigests) {
    const fs::path dir = fs::path(QUARNEL_SHARED_DATA_DIR) / "real-refpack";
    if (!fs::exists(dir / "SHA256SUMS.unpacked"))
        GTEST_SKIP() << "no real RefPack samples at " << dir.string();

    std::ifstream sums(dir / "SHA256SUMS.unpacked");
    std::string line;
    int checked = 0;
    while (std::getline(sums, line)) {
        std::istringstream fields(line);
        std::string digest, name;
        if (!(fields >> digest >> name)) continue;
        SCOPED_TRACE(name);
        const Bytes file = ReadAll(dir / name);
        ASSERT_GT(file.size(), kWrapperBytes);
        const std::uint32_t size = std::uint32_t(file[4]) | std::uint32_t(file[5]) << 8 |
                                   std::uint32_t(file[6]) << 16 | std::uint32_t(file[7]) << 24;
        const Bytes stream(file.begin() + kWrapperBytes, file.end());
        ASSERT_EQ(RefPackUnpackedSize(stream.data(), stream.size()), size);
        for (const NamedDecoder& d : AllDecoders()) {
            // The destination the extraction gives: declared size plus 4096.
            const Decoded out = RunDecoder(d.decode, stream, size + 4096);
            ASSERT_EQ(out.count, size) << d.name;
            EXPECT_EQ(Sha256Hex(out.buffer.data(), out.count), digest) << d.name;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << "SHA256SUMS.unpacked lists no files";
}

}  // namespace
}  // namespace quarnel::test
