// The compiled-in databases are the committed block files, byte for byte,
// and each reads into whole sections, entries and pairs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/blocks.h"
#include "data/builtin_blocks.h"

using namespace kx;

namespace {

// Reads the committed file in binary mode so that line endings compare unchanged. A missing file
// yields an empty string, which the caller's assertion catches.
std::string ReadBlockFile(const std::string& name) {
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/data/blocks/" + name + ".txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 26 letter blocks plus NUMBERS, SYMBOLS and the two signature blocks: 30 names in all.
const char* const kShippedBlocks[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "NUMBERS", "SYMBOLS",
    "HEADERSIGS", "PESIGS"};

}  // namespace

TEST(ShippedBlocks, CompiledInBytesEqualTheBlockFiles) {
    BlockStore store;
    RegisterBuiltinBlocks(store);
    for (const char* name : kShippedBlocks) {
        auto bytes = store.find(name);
        ASSERT_TRUE(bytes) << name;
        const std::string file = ReadBlockFile(name);
        ASSERT_FALSE(file.empty()) << name;
        EXPECT_EQ(*bytes, file) << name;
        // The text read from the stored bytes must keep every byte of the file.
        EXPECT_EQ(BlockText(*bytes).size(), file.size()) << name << ": text cut short";
    }
    // The lookup asks for these two in mixed case.
    EXPECT_TRUE(store.find("Numbers"));
    EXPECT_TRUE(store.find("Symbols"));
}

TEST(ShippedBlocks, SignatureBlocksSplitIntoWholeEntriesAndPairs) {
    BlockStore store;
    RegisterBuiltinBlocks(store);
    auto headers = LoadBlockLines(store, "HEADERSIGS");
    auto pe = LoadBlockLines(store, "PESIGS");
    ASSERT_TRUE(headers && pe);
    // HEADERSIGS holds three lines per entry and PESIGS two. Any remainder means a partial entry.
    EXPECT_EQ(headers->size() % 3, 0u);
    EXPECT_EQ(pe->size() % 2, 0u);
    // These are floors on the entry counts, so a block that reads short fails the test.
    EXPECT_GE(headers->size() / 3, 3000u);
    EXPECT_GE(pe->size() / 2, 1576u);
    for (std::size_t i = 0; i < pe->size(); i += 2) {
        const std::string& name = (*pe)[i];
        // The first line of each PESIGS pair is a name in brackets, with at least one character
        // between the brackets.
        ASSERT_TRUE(name.size() > 2 && name.front() == '[' && name.back() == ']') << name;
    }
}
