// Runs the built kestrix-cli with arguments and captures what it writes, and
// makes the small fixture folders the tests run it on.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kx {
class BlockStore;
}

namespace kxcli {

// The blocks compiled into kestrix-cli, for computing what it should show.
const kx::BlockStore& BuiltinStore();

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines() const;            // stdout split at "\n"
    std::vector<nlohmann::ordered_json> records() const;  // stdout as JSON Lines (throws when a line is no JSON)
};

// Runs kestrix-cli with `args` in `workDir` when given; standard input reads
// `input` when given, else nothing; its address space is limited to
// `addressLimitKiB` when given (as `ulimit -v` does).
RunResult RunCli(const std::vector<std::string>& args, const std::string& workDir = {},
                 const std::optional<std::string>& input = std::nullopt,
                 std::optional<unsigned> addressLimitKiB = std::nullopt);

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `bytes` to `name` (folders on the way are made) and returns the path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

}  // namespace kxcli
