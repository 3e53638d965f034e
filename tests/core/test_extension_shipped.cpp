// The extension blocks that ship with the program, through the lookup.
#include <gtest/gtest.h>

#include "core/blocks.h"
#include "core/extension_db.h"
#include "data/builtin_blocks.h"

using namespace kx;

namespace {

const BlockStore& Shipped() {
    static const BlockStore store = [] {
        BlockStore s;
        RegisterBuiltinBlocks(s);
        return s;
    }();
    return store;
}

std::vector<std::string> ExtensionBlockNames() {
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    names.emplace_back("NUMBERS");
    names.emplace_back("SYMBOLS");
    return names;
}

bool HasExtensionBlocks() {
    for (const auto& name : ExtensionBlockNames())
        if (!Shipped().find(name)) return false;
    return true;
}

}  // namespace

TEST(ShippedExtensions, CommonExtensionsAreKnown) {
    if (!HasExtensionBlocks()) GTEST_SKIP() << "the extension blocks are not in data/blocks";
    for (const char* ext : {".png", ".pdf", ".zip", ".exe", ".mp3", ".docx", ".cpp"}) {
        SCOPED_TRACE(ext);
        const auto r = LookUpExtension(Shipped(), ext);
        EXPECT_EQ(r.Status, ExtensionStatus::Found);
        EXPECT_EQ(r.ShownExtension, AsciiUpper(ext));
        EXPECT_FALSE(r.Truncated);
        ASSERT_FALSE(r.Entries.empty());
        for (std::size_t k = 0; k < r.Entries.size(); ++k) {
            EXPECT_EQ(r.Entries[k].Caption.rfind(std::to_string(k + 1) + ". ", 0), 0u) << r.Entries[k].Caption;
            EXPECT_FALSE(r.Entries[k].Fct.empty());
        }
    }
}

TEST(ShippedExtensions, EveryHeaderIsFoundByItsOwnText) {
    if (!HasExtensionBlocks()) GTEST_SKIP() << "the extension blocks are not in data/blocks";
    std::size_t sections = 0;
    for (const auto& name : ExtensionBlockNames()) {
        const auto lines = SplitLineViews(BlockText(*Shipped().find(name)));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string_view l = lines[i];
            if (l.size() < 3 || l.front() != '[' || l.back() != ']' || lines[i + 1].substr(0, 3) != "Nr=") continue;
            const std::string ext(l.substr(1, l.size() - 2));
            const auto r = LookUpExtension(Shipped(), ext);
            EXPECT_TRUE(r.Matched) << name << ": " << ext;
            EXPECT_TRUE(EqualsNoCase(r.BlockName, name)) << ext << " is in block " << name;
            EXPECT_FALSE(r.Truncated) << ext;
            EXPECT_LE(r.Entries.size(), MaxExtensionEntries);
            ++sections;
        }
    }
    EXPECT_GT(sections, 0u);
}
