// The built GenOEP plug-in, loaded with dlopen as the program loads it and
// called with the program's three arguments in their order.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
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

namespace {

// The host's own SIGBUS handlers: each ends the process with its own code.
void HostHandler(int) { _exit(42); }
void LaterHostHandler(int) { _exit(43); }

bool HostHandlerInstalled(void (*handler)(int)) {
    struct sigaction now {};
    return sigaction(SIGBUS, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == handler;
}

// Runs `body` in a child process and returns how the child ended: its exit
// code, or 128 + the signal that ended it.
template <class Body>
int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The plug-in lives in another program: a file large enough to be mapped
// must not leave a signal handler of the plug-in's behind, neither while
// it is loaded nor after it is unloaded, so the host's own handler gets
// every SIGBUS that is not the plug-in's.
TEST(GenOepPluginInHost, HostKeepsItsOwnSigbusHandler) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx_genoep_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    std::vector<std::uint8_t> big = Unpacked().bytes;
    big.resize(2u << 20, 0);  // an overlay makes it 2 MiB, above the size read into a copy
    const std::string path = (dir / "big.exe").string();
    Save(path, big);

    // 1: handler before the load; load, call, unload, then a SIGBUS of the host's.
    // 2: the host installs another handler after the first call; call again.
    for (const int scenario : {1, 2}) {
        const int ended = InChild([&] {
            signal(SIGBUS, HostHandler);
            void* h = dlopen(KX_GENOEP_PLUGIN, RTLD_NOW | RTLD_LOCAL);
            if (!h) _exit(10);
            auto call = reinterpret_cast<decltype(&DoMyJob)>(dlsym(h, "DoMyJob"));
            std::uint32_t var = 0;
            if (!call || call(&var, path.c_str(), kMagic) != 0x00401000u) _exit(11);
            if (!HostHandlerInstalled(HostHandler)) _exit(12);
            if (scenario == 1) {
                dlclose(h);
            } else {
                signal(SIGBUS, LaterHostHandler);
                if (call(&var, path.c_str(), kMagic) != 0x00401000u) _exit(11);
                if (!HostHandlerInstalled(LaterHostHandler)) _exit(12);
            }
            raise(SIGBUS);
            _exit(13);  // no handler ran
        });
        EXPECT_EQ(ended, scenario == 1 ? 42 : 43) << "scenario " << scenario;
    }
    std::filesystem::remove_all(dir);
}
