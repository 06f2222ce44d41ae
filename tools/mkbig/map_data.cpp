// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkbig/map_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace quarnel {

namespace {

// The map format's numbers are little-endian, unlike the archive's table.
class ByteSink {
public:
    explicit ByteSink(std::vector<std::uint8_t>& out) : out_(out) {}
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Text(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
    // Short strings in the map carry a 16-bit length, no terminator.
    void String16(const std::string& s) {
        U16(static_cast<std::uint16_t>(s.size()));
        Text(s);
    }
    std::size_t Size() const { return out_.size(); }
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }

private:
    std::vector<std::uint8_t>& out_;
};

constexpr std::array<const char*, 24> kObjectTypes = {
    "AlliedBarracks",       "AlliedPowerPlant",       "AlliedOreRefinery",
    "AlliedWarFactory",     "AlliedAirfield",         "AlliedDefenseTower",
    "SovietBarracks",       "SovietOreRefinery",      "SovietReactor",
    "SovietWarFactory",     "SovietTeslaCoil",        "SovietFlakCannon",
    "JapanBarracks",        "JapanNanocoreCore",      "JapanWaveForceTower",
    "JapanDockyard",        "CivilianHouse01",        "CivilianChurch",
    "TreePine02",           "TreeBirch01",            "RockCliff03",
    "OreNode",              "BridgeSegmentStone",     "Lamppost",
};

constexpr std::array<const char*, 12> kScriptActions = {
    "TEAM_ATTACK_AREA",      "UNIT_MOVE_TO_WAYPOINT", "PLAYER_GIVE_MONEY",
    "SHOW_MILITARY_CAPTION", "CAMERA_MOVE_ALONG_PATH", "OBJECTIVE_COMPLETE",
    "SPAWN_REINFORCEMENTS",  "SET_FLAG",              "PLAY_SOUND_EFFECT",
    "TEAM_GUARD_AREA",       "ENABLE_SCRIPT",         "DISABLE_SCRIPT",
};

constexpr std::array<const char*, 8> kScriptConditions = {
    "TEAM_DESTROYED",     "UNIT_ENTERED_AREA", "TIMER_EXPIRED",    "FLAG_IS_TRUE",
    "PLAYER_HAS_CREDITS", "OBJECT_DAMAGED",    "NAMED_UNIT_DIED",  "MISSION_STARTED",
};

constexpr std::array<const char*, 6> kPlayers = {
    "Player_1", "Player_2", "SovietAI", "AlliedAI", "JapanAI", "Neutral",
};

struct Chunk {
    const char* name;
    std::uint32_t id;
    std::uint16_t version;
};

constexpr std::array<Chunk, 6> kChunks = {{
    {"HeightMapData", 1, 5},
    {"BlendTileData", 2, 8},
    {"ObjectsList", 3, 3},
    {"TextureClasses", 4, 2},
    {"PlayerScriptsList", 5, 5},
    {"WorldInfo", 6, 1},
}};

// Writes a chunk's head and returns where its size goes.
std::size_t BeginChunk(ByteSink& sink, const Chunk& chunk) {
    sink.U32(chunk.id);
    sink.U16(chunk.version);
    const std::size_t sizeAt = sink.Size();
    sink.U32(0);
    return sizeAt;
}

void EndChunk(ByteSink& sink, std::size_t sizeAt) {
    sink.PatchU32(sizeAt, static_cast<std::uint32_t>(sink.Size() - sizeAt - 4));
}

// A coarse random grid, bilinearly interpolated, then cut into terraces and
// flooded below the water line: the long runs of equal heights are what make
// real terrain compress.
void WriteHeights(ByteSink& sink, FixtureRandom& random, std::size_t budget) {
    const std::size_t cells = std::max<std::size_t>(budget / 2, 64 * 64);
    const std::uint32_t width = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(cells)));
    const std::uint32_t height = static_cast<std::uint32_t>(cells / width);
    constexpr std::uint32_t kStep = 32;
    const std::uint32_t gw = width / kStep + 2;
    const std::uint32_t gh = height / kStep + 2;
    std::vector<double> grid(static_cast<std::size_t>(gw) * gh);
    for (double& g : grid) {
        g = 200.0 + random.Unit() * 600.0;
    }
    sink.U32(width);
    sink.U32(height);
    sink.U32(30);  // border
    constexpr double kWater = 380.0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t gy = y / kStep;
        const double fy = static_cast<double>(y % kStep) / kStep;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t gx = x / kStep;
            const double fx = static_cast<double>(x % kStep) / kStep;
            const double top = grid[gy * gw + gx] * (1 - fx) + grid[gy * gw + gx + 1] * fx;
            const double bottom =
                grid[(gy + 1) * gw + gx] * (1 - fx) + grid[(gy + 1) * gw + gx + 1] * fx;
            double h = top * (1 - fy) + bottom * fy;
            h = h < kWater ? kWater : std::floor(h / 16.0) * 16.0;
            sink.U16(static_cast<std::uint16_t>(h));
        }
    }
}

// Tile indices follow a texture class per region and a 4x4 pattern inside
// it, as the editor lays them; a few blend records break the pattern.
void WriteBlendTiles(ByteSink& sink, FixtureRandom& random, std::size_t budget) {
    const std::size_t start = sink.Size();
    const std::size_t cells = std::max<std::size_t>(budget * 3 / 4 / 2, 32 * 32);
    const std::uint32_t width = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(cells)));
    const std::uint32_t height = static_cast<std::uint32_t>(cells / width);
    constexpr std::uint32_t kRegion = 48;
    const std::uint32_t rw = width / kRegion + 1;
    std::vector<std::uint16_t> classes(static_cast<std::size_t>(rw) * (height / kRegion + 1));
    for (std::uint16_t& c : classes) {
        c = static_cast<std::uint16_t>(random.Below(8));
    }
    sink.U32(width * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint16_t cls = classes[(y / kRegion) * rw + x / kRegion];
            sink.U16(static_cast<std::uint16_t>(cls * 64 + (y % 4) * 4 + x % 4));
        }
    }
    const std::size_t used = sink.Size() - start;
    const std::size_t blends = (budget - std::min(budget, used)) / 16 + 16;
    sink.U32(static_cast<std::uint32_t>(blends));
    for (std::size_t i = 0; i < blends; ++i) {
        sink.U32(random.Below(width * height));
        sink.U16(static_cast<std::uint16_t>(random.Below(8) * 64));
        sink.U16(static_cast<std::uint16_t>(random.Below(4)));
        sink.U32(0x7ADA0000u | random.Below(16));
        sink.U32(0xFFFFFFFFu);
    }
}

void WriteObjects(ByteSink& sink, FixtureRandom& random, std::size_t end) {
    std::uint32_t count = 0;
    const std::size_t countAt = sink.Size();
    sink.U32(0);
    while (sink.Size() < end) {
        const std::string type = kObjectTypes[random.Below(kObjectTypes.size())];
        // Objects come in clusters on a grid, so positions repeat in part.
        sink.F32(static_cast<float>(random.Below(64) * 10 * 8));
        sink.F32(static_cast<float>(random.Below(64) * 10 * 8));
        sink.F32(0.0f);
        sink.F32(static_cast<float>(random.Below(8)) * 0.785398f);
        sink.U32(random.Below(3) == 0 ? 0x80u : 0x00u);
        sink.String16(type);
        sink.U16(3);  // properties
        sink.String16("objectInitialHealth");
        sink.U32(100);
        sink.String16("originalOwner");
        sink.String16(kPlayers[random.Below(kPlayers.size())]);
        sink.String16("uniqueID");
        sink.String16(type + " " + std::to_string(count));
        ++count;
    }
    sink.PatchU32(countAt, count);
}

// Texture blocks: the upper bits follow the block's base colour, the lower
// ones are noise, so the encoder finds little to match.
void WriteTextures(ByteSink& sink, FixtureRandom& random, std::size_t end) {
    sink.U32(0);
    std::uint32_t blocks = 0;
    const std::size_t countAt = sink.Size() - 4;
    while (sink.Size() < end) {
        sink.String16("TEXTURE_" + std::to_string(blocks));
        const std::uint8_t base = static_cast<std::uint8_t>(random.Below(256) & 0xE0);
        for (int i = 0; i < 1024; ++i) {
            sink.U8(static_cast<std::uint8_t>(base | (random.Next() & 0x1F)));
        }
        ++blocks;
    }
    sink.PatchU32(countAt, blocks);
}

void WriteScripts(ByteSink& sink, FixtureRandom& random, std::size_t end) {
    int script = 0;
    while (sink.Size() < end) {
        std::string text = "Script: " + std::string(kPlayers[random.Below(kPlayers.size())]) +
                           "_Script_" + std::to_string(script++) + "\r\n";
        const std::uint32_t conditions = 1 + random.Below(3);
        for (std::uint32_t i = 0; i < conditions; ++i) {
            text += "  If: " + std::string(kScriptConditions[random.Below(kScriptConditions.size())]) +
                    " Team_" + std::to_string(random.Below(20)) + "\r\n";
        }
        const std::uint32_t actions = 1 + random.Below(4);
        for (std::uint32_t i = 0; i < actions; ++i) {
            text += "  Then: " + std::string(kScriptActions[random.Below(kScriptActions.size())]) +
                    " Waypoint_" + std::to_string(random.Below(40)) + " " +
                    std::to_string(random.Below(1000)) + "\r\n";
        }
        text += "End\r\n";
        sink.Text(text);
    }
}

}  // namespace

std::uint64_t FixtureRandom::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t FixtureRandom::Below(std::uint32_t bound) {
    return static_cast<std::uint32_t>(Next() % bound);
}

double FixtureRandom::Unit() {
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

std::uint64_t SeedFromText(const std::string& text) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001B3ull;
    }
    return hash;
}

std::vector<std::uint8_t> MakeMapData(const std::string& mapName, std::uint64_t seed,
                                      std::size_t targetSize) {
    FixtureRandom random(seed);
    const std::size_t target = std::max<std::size_t>(targetSize, 16 * 1024);
    std::vector<std::uint8_t> out;
    out.reserve(target + target / 8);
    ByteSink sink(out);

    sink.Text("CkMp");
    sink.U32(static_cast<std::uint32_t>(kChunks.size()));
    for (const Chunk& chunk : kChunks) {
        const std::string name = chunk.name;
        sink.U8(static_cast<std::uint8_t>(name.size()));
        sink.Text(name);
        sink.U32(chunk.id);
    }

    // Shares of the whole: terrain, tiles, objects, noise, scripts; the
    // rest is the small world-info chunk.
    const std::size_t heights = target * 35 / 100;
    const std::size_t tiles = target * 20 / 100;
    const std::size_t objects = target * 15 / 100;
    const std::size_t textures = target * 8 / 100;

    std::size_t at = BeginChunk(sink, kChunks[0]);
    WriteHeights(sink, random, heights);
    EndChunk(sink, at);

    at = BeginChunk(sink, kChunks[1]);
    WriteBlendTiles(sink, random, tiles);
    EndChunk(sink, at);

    at = BeginChunk(sink, kChunks[2]);
    WriteObjects(sink, random, sink.Size() + objects);
    EndChunk(sink, at);

    at = BeginChunk(sink, kChunks[3]);
    WriteTextures(sink, random, sink.Size() + textures);
    EndChunk(sink, at);

    at = BeginChunk(sink, kChunks[4]);
    WriteScripts(sink, random, std::max(sink.Size() + 256, target - 64));
    EndChunk(sink, at);

    at = BeginChunk(sink, kChunks[5]);
    sink.String16("mapName");
    sink.String16(mapName);
    sink.String16("weather");
    sink.U32(random.Below(4));
    EndChunk(sink, at);
    return out;
}

std::string MakeMapStrings(const std::string& mapName, std::uint64_t seed) {
    FixtureRandom random(seed);
    std::string text = "// " + mapName + " strings\r\n\r\n";
    const std::uint32_t objectives = 4 + random.Below(6);
    for (std::uint32_t i = 1; i <= objectives; ++i) {
        text += "MAP:" + mapName + "/Objective" + std::to_string(i) + "\r\n";
        text += "\"Destroy the " + std::string(kObjectTypes[random.Below(kObjectTypes.size())]) +
                " near Waypoint " + std::to_string(random.Below(40)) + ".\"\r\nEND\r\n\r\n";
    }
    text += "MAP:" + mapName + "/Briefing\r\n\"Commander, the enemy holds the shore.\"\r\nEND\r\n";
    return text;
}

std::string MakeOverridesXml(const std::string& mapName, std::uint64_t seed) {
    FixtureRandom random(seed);
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    text += "<AssetDeclaration xmlns=\"uri:ea.com:eala:asset\" id=\"" + mapName + "\">\r\n";
    const std::uint32_t overrides = 3 + random.Below(8);
    for (std::uint32_t i = 0; i < overrides; ++i) {
        text += "  <GameObject id=\"" + std::string(kObjectTypes[random.Below(kObjectTypes.size())]) +
                "_" + std::to_string(i) + "\" inheritFrom=\"" +
                kObjectTypes[random.Below(kObjectTypes.size())] + "\" BuildCost=\"" +
                std::to_string(100 * (1 + random.Below(30))) + "\" />\r\n";
    }
    text += "</AssetDeclaration>\r\n";
    return text;
}

std::vector<std::uint8_t> MakeArtImage(std::uint64_t seed, unsigned width, unsigned height) {
    FixtureRandom random(seed);
    std::vector<std::uint8_t> out;
    out.reserve(18 + static_cast<std::size_t>(width) * height * 3);
    ByteSink sink(out);
    sink.U8(0);   // no image id
    sink.U8(0);   // no colour map
    sink.U8(2);   // uncompressed true-colour
    sink.U16(0);  // colour map: first index,
    sink.U16(0);  //   length,
    sink.U8(0);   //   entry size
    sink.U16(0);  // x origin
    sink.U16(0);  // y origin
    sink.U16(static_cast<std::uint16_t>(width));
    sink.U16(static_cast<std::uint16_t>(height));
    sink.U8(24);  // bits per pixel
    sink.U8(0);   // bottom-up, no alpha
    const unsigned tint = random.Below(256);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const std::uint64_t noise = random.Next();
            sink.U8(static_cast<std::uint8_t>((x * 255 / std::max(1u, width) & 0xF8) | (noise & 7)));
            sink.U8(static_cast<std::uint8_t>((y * 255 / std::max(1u, height) & 0xF8) |
                                              ((noise >> 3) & 7)));
            sink.U8(static_cast<std::uint8_t>((tint & 0xF8) | ((noise >> 6) & 7)));
        }
    }
    return out;
}

}  // namespace quarnel
