// The built GenOEP plug-in, loaded with dlopen as the program loads it and
// called with the program's three arguments in their order.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "plugins/genoep/genoep.h"
#include "tests/genoep/genoep_fixtures.h"

using namespace kxtest;
using namespace kxtest::genoep;

namespace {

constexpr std::uint32_t kMagic = 0x50456944;

class GenOepPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(KX_GENOEP_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        doMyJob = reinterpret_cast<decltype(&DoMyJob)>(dlsym(handle, "DoMyJob"));
        doMyJob64 = reinterpret_cast<decltype(&DoMyJob64)>(dlsym(handle, "DoMyJob64"));
        ASSERT_NE(doMyJob, nullptr);
        ASSERT_NE(doMyJob64, nullptr);
        std::string pattern = (std::filesystem::temp_directory_path() / "kx_genoep_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
        if (handle) dlclose(handle);
    }
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir / name).string();
        Save(path, bytes);
        return path;
    }

    void* handle = nullptr;
    decltype(&DoMyJob) doMyJob = nullptr;
    decltype(&DoMyJob64) doMyJob64 = nullptr;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(GenOepPlugin, AnswersThroughBothEntryPoints) {
    const std::vector<std::uint8_t> upx = ShippedUpxStart();
    ASSERT_FALSE(upx.empty()) << "the shipped database holds no plain UPX pattern";
    const PeImageBytes packed = Packed(upx);
    ASSERT_FALSE(ShippedMatch(packed).empty());
    ASSERT_FALSE(kx::NamesCompiler(ShippedMatch(packed)));
    ASSERT_EQ(ShippedMatch(Unpacked()), "");

    const struct {
        const char* name;
        std::string path;
        std::uint32_t narrow;
        std::uint64_t wide;
    } cases[] = {
        {"unpacked PE32", file("plain.exe", Unpacked().bytes), 0x00401000, 0x401000},
        {"packed PE32 with a tail jump", file("packed.exe", packed.bytes), 0x400000 + kPackedOepRva,
         0x400000 + kPackedOepRva},
        // ImageBase 0x140000000: the address does not fit in 32 bits.
        {"unpacked PE32+", file("plain64.exe", Unpacked(true).bytes), 0, 0x140001000},
        {"not a PE image", file("notes.txt", {'h', 'e', 'l', 'l', 'o'}), 0, 0},
        {"empty file", file("empty.exe", {}), 0, 0},
        {"missing file", (dir / "missing.exe").string(), 0, 0},
        {"a folder", dir.string(), 0, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t var = 0xDEADBEEF;
        EXPECT_EQ(doMyJob(&var, c.path.c_str(), kMagic), c.narrow) << c.name;
        EXPECT_EQ(var, c.narrow) << c.name;
        std::uint64_t var64 = 0xDEADBEEF;
        EXPECT_EQ(doMyJob64(&var64, c.path.c_str(), kMagic), c.wide) << c.name;
        EXPECT_EQ(var64, c.wide) << c.name;
    }
}

TEST_F(GenOepPlugin, RefusesAWrongConstantOrNoPath) {
    const std::string path = file("plain.exe", Unpacked().bytes);
    std::uint32_t var = 0;
    ASSERT_EQ(doMyJob(&var, path.c_str(), kMagic), 0x00401000u);  // the file itself is fine
    EXPECT_EQ(doMyJob(&var, path.c_str(), kMagic + 1), 0u);
    EXPECT_EQ(doMyJob64(nullptr, path.c_str(), 0), 0u);
    EXPECT_EQ(doMyJob(&var, nullptr, kMagic), 0u);
    EXPECT_EQ(doMyJob(nullptr, path.c_str(), kMagic), 0x00401000u);  // no variable to write: the answer still comes back
}
