// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder: LZ77 over the 131,072-byte window with hash chains, greedy at
// the low levels and lazy at the high ones. Its output is read by the game's
// decoders as well as ours, so every command stays inside its class's limits.
#include "mkbig/refpack_encode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "refpack/refpack_format.h"

namespace quarnel {
namespace {

using namespace refpack;

// The chains index 4-byte prefixes: 3-byte matches save a single byte and
// would crowd the chains, so they are only looked for at the one most recent
// position with the same 3 bytes.
constexpr std::size_t kMinMatch = 4;
constexpr int kHashBits = 16;
constexpr int kHash3Bits = 12;
constexpr std::uint32_t kNoPosition = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kWindowMask = kWindowSize - 1;
static_assert((kWindowSize & kWindowMask) == 0, "the chain table is indexed by position mod window");

struct LevelParams {
    bool lazy;
    int maxChain;            // candidates looked at per position
    std::size_t niceLength;  // a match this long ends the search
    std::size_t lazyLength;  // a match this long is taken without looking one byte on
};

LevelParams ParamsFor(int level) {
    switch (level) {
        case 1: return {false, 4, 32, 0};
        case 2: return {false, 8, 64, 0};
        case 3: return {false, 12, 96, 0};
        case 4: return {true, 8, 64, 16};
        case 5: return {true, 12, 96, 24};
        case 6: return {true, 16, 128, 32};
        case 7: return {true, 24, 128, 32};
        case 8: return {true, 32, 192, 48};
        default: return {true, 16, 256, 32};
    }
}

// Bytes of command a match needs, or 0 when no class can carry it.
constexpr std::size_t MatchCost(std::size_t length, std::size_t distance) {
    if (length >= kShortMinLength && length <= kShortMaxLength && distance <= kShortMaxDistance)
        return 2;
    if (length >= kMediumMinLength && length <= kMediumMaxLength && distance <= kMediumMaxDistance)
        return 3;
    if (length >= kLongMinLength && length <= kLongMaxLength && distance <= kLongMaxDistance)
        return 4;
    return 0;
}

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
    std::size_t gain = 0;  // bytes saved against sending the match as literals
};

inline std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (limit - n >= 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y) return n + std::size_t(std::countr_zero(x ^ y) / 8);
            n += 8;
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

class Encoder {
public:
    Encoder(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out)
        : data_(data), size_(size), out_(out) {}

    void Run(int level) {
        if (level <= 0 || size_ < kMinMatch) {
            EmitEnd(0);
            return;
        }
        params_ = ParamsFor(level);
        head_.assign(std::size_t(1) << kHashBits, kNoPosition);
        head3_.assign(std::size_t(1) << kHash3Bits, kNoPosition);
        // Small inputs never wrap round the window: a smaller chain table
        // does, and saves clearing the whole window for each of them.
        chainMask_ = std::min(kWindowSize, std::bit_ceil(size_)) - 1;
        chain_.assign(chainMask_ + 1, kNoPosition);

        std::size_t pos = 0;
        std::size_t literalStart = 0;
        std::size_t misses = 0;
        while (size_ - pos >= kMinMatch) {
            Match m = Find(pos, 0);
            Insert(pos);
            if (m.length == 0) {
                // Where nothing has matched for a while (noise, packed
                // data) the fast levels look at fewer positions, as LZ4
                // does; the step stays small so that a short stretch of
                // repeats after the noise is still found.
                const std::size_t step = params_.lazy ? 1 : 1 + std::min<std::size_t>(++misses >> 6, 3);
                pos = std::min(size_, pos + step);
                continue;
            }
            misses = 0;
            // Lazy: a better match one byte on is worth a literal.
            while (params_.lazy && m.length < params_.lazyLength && size_ - (pos + 1) >= kMinMatch) {
                const Match next = Find(pos + 1, m.gain);
                if (next.gain <= m.gain) break;
                ++pos;
                Insert(pos);
                m = next;
            }
            EmitMatch(literalStart, pos - literalStart, m);
            const std::size_t end = pos + m.length;
            for (++pos; pos < end && size_ - pos >= kMinMatch; ++pos) Insert(pos);
            pos = end;
            literalStart = end;
        }
        EmitEnd(literalStart);
    }

private:
    std::uint32_t Load32(std::size_t pos) const {
        std::uint32_t v;
        std::memcpy(&v, data_ + pos, 4);
        return v;
    }
    // Byte order does not matter to a hash, only that it is the same each time.
    std::uint32_t Prefix(std::size_t pos) const { return Load32(pos); }
    std::uint32_t Hash(std::size_t pos) const { return (Prefix(pos) * 2654435761u) >> (32 - kHashBits); }
    std::uint32_t Hash3(std::size_t pos) const {
        const std::uint32_t three = std::uint32_t(data_[pos]) | std::uint32_t(data_[pos + 1]) << 8 |
                                    std::uint32_t(data_[pos + 2]) << 16;
        return (three * 2654435761u) >> (32 - kHash3Bits);
    }

    void Insert(std::size_t pos) {
        const std::uint32_t h = Hash(pos);
        chain_[pos & chainMask_] = head_[h];
        head_[h] = std::uint32_t(pos);
        head3_[Hash3(pos)] = std::uint32_t(pos);
    }

    // The best match at pos among the chain's candidates. Only gains above
    // `atLeast` matter to the caller, which lets the search stop early.
    Match Find(std::size_t pos, std::size_t atLeast) const {
        Match best;
        best.gain = atLeast;
        const std::size_t limit = std::min(kLongMaxLength, size_ - pos);
        int budget = params_.maxChain;
        if (atLeast >= 32) budget = std::max(1, budget / 4);
        std::uint32_t cand = head_[Hash(pos)];
        while (cand != kNoPosition && budget-- > 0) {
            const std::size_t distance = pos - cand;
            if (distance == 0 || distance > kWindowSize) break;
            // A candidate can only win by matching one byte further than
            // the best so far; test the 4 bytes that end with that byte
            // before the whole compare.
            if (best.length == 0 || Load32(cand + best.length - 3) == Load32(pos + best.length - 3)) {
                const std::size_t length = CommonLength(data_ + cand, data_ + pos, limit);
                const std::size_t cost = MatchCost(length, distance);
                if (cost != 0 && length - cost > best.gain) {
                    best = {length, distance, length - cost};
                    if (length >= params_.niceLength || length == limit) break;
                }
            }
            const std::uint32_t next = chain_[cand & chainMask_];
            // The slot may already hold a newer position from a later pass
            // round the window; a chain only ever goes back.
            if (next >= cand) break;
            cand = next;
        }
        if (best.length == 0) {
            best.gain = 0;
            // Nothing from the chain: a short command from the latest
            // position with the same 3 bytes still saves a byte.
            const std::uint32_t near = head3_[Hash3(pos)];
            if (atLeast == 0 && near != kNoPosition && pos - near <= kShortMaxDistance) {
                const std::size_t length = CommonLength(data_ + near, data_ + pos, limit);
                const std::size_t cost = MatchCost(length, pos - near);
                if (cost != 0 && length > cost) best = {length, pos - near, length - cost};
            }
        }
        return best;
    }

    // Literal runs carry multiples of 4 up to 112; what is left (0..3) rides
    // on the next match or stop command.
    void EmitLiteralRuns(std::size_t& start, std::size_t& count) {
        while (count > kMaxAttachedLiterals) {
            const std::size_t run = std::min(kMaxLiteralRun, count & ~std::size_t(3));
            out_.push_back(std::uint8_t(kLiteralRunCommand + run / 4 - 1));
            out_.insert(out_.end(), data_ + start, data_ + start + run);
            start += run;
            count -= run;
        }
    }

    void EmitMatch(std::size_t literalStart, std::size_t literalCount, const Match& m) {
        EmitLiteralRuns(literalStart, literalCount);
        const std::size_t lit = literalCount;
        const std::size_t d = m.distance - 1;
        switch (MatchCost(m.length, m.distance)) {
            case 2: {
                const std::size_t l = m.length - kShortMinLength;
                out_.push_back(std::uint8_t((d >> 8) << 5 | l << 2 | lit));
                out_.push_back(std::uint8_t(d));
                break;
            }
            case 3: {
                const std::size_t l = m.length - kMediumMinLength;
                out_.push_back(std::uint8_t(kMediumCommand | l));
                out_.push_back(std::uint8_t(lit << 6 | d >> 8));
                out_.push_back(std::uint8_t(d));
                break;
            }
            default: {
                const std::size_t l = m.length - kLongMinLength;
                out_.push_back(std::uint8_t(kLongCommand | ((d >> 16) & 1) << 4 | (l >> 8) << 2 | lit));
                out_.push_back(std::uint8_t(d >> 8));
                out_.push_back(std::uint8_t(d));
                out_.push_back(std::uint8_t(l));
                break;
            }
        }
        out_.insert(out_.end(), data_ + literalStart, data_ + literalStart + lit);
    }

    void EmitEnd(std::size_t literalStart) {
        std::size_t count = size_ - literalStart;
        EmitLiteralRuns(literalStart, count);
        out_.push_back(std::uint8_t(kFirstStopCommand | count));
        out_.insert(out_.end(), data_ + literalStart, data_ + size_);
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::vector<std::uint8_t>& out_;
    LevelParams params_{};
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> head3_;  // latest position of each 3-byte prefix
    std::vector<std::uint32_t> chain_;  // previous position with the same hash, by pos mod window
    std::size_t chainMask_ = 0;
};

void PutBigEndian(std::uint8_t* p, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) p[i] = std::uint8_t(value >> (8 * (width - 1 - i)));
}

}  // namespace

std::vector<std::uint8_t> RefPackCompress(const std::uint8_t* data, std::size_t size,
                                          const RefPackEncodeOptions& options) {
    constexpr std::uint64_t kMax3 = 0xFFFFFF, kMax4 = 0xFFFFFFFF;
    if (std::uint64_t(size) > kMax4) throw std::length_error("RefPack cannot describe 4 GiB or more");

    // The header's width may depend on the compressed size, so the commands
    // go first, after room for the widest header, and the header is placed
    // right before them at the end.
    constexpr std::size_t kMaxHeader = 10;
    std::vector<std::uint8_t> out(kMaxHeader);
    out.reserve(kMaxHeader + size + size / kMaxLiteralRun + 8);
    Encoder(data, size, out).Run(options.level);

    const std::size_t body = out.size() - kMaxHeader;
    bool wide = options.fourByteSizes || size > kMax3;
    if (options.compressedSizeField && !wide && 8 + body > kMax3) wide = true;
    std::uint8_t flags = wide ? kFlagsFourByteSizes : kFlagsThreeByteSizes;
    if (options.compressedSizeField) flags |= kFlagCompressedSize;
    const std::size_t width = wide ? 4 : 3;
    const std::size_t headerLength = HeaderLength(flags);
    const std::size_t total = headerLength + body;
    if (options.compressedSizeField && std::uint64_t(total) > kMax4)
        throw std::length_error("RefPack compressed size does not fit its field");

    std::uint8_t* h = out.data() + (kMaxHeader - headerLength);
    h[0] = flags;
    h[1] = kSignature;
    std::size_t at = 2;
    if (options.compressedSizeField) {
        PutBigEndian(h + at, total, width);
        at += width;
    }
    PutBigEndian(h + at, size, width);
    out.erase(out.begin(), out.begin() + std::ptrdiff_t(kMaxHeader - headerLength));
    return out;
}

}  // namespace quarnel
