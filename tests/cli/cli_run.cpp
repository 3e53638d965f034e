/*
 * Test helpers that start the built kestrix-cli with posix_spawn, redirect its standard input,
 * output and error to files in a fresh TempDir, wait for it and read those files back into a
 * RunResult. TempDir makes a unique folder with mkdtemp and removes it with its contents on
 * destruction, so each run's captures vanish when RunCli returns.
 */
#include "cli_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/blocks.h"
#include "data/builtin_blocks.h"

extern char** environ;

namespace kxcli {

namespace fs = std::filesystem;

const kx::BlockStore& BuiltinStore() {
    static const kx::BlockStore store = [] {
        kx::BlockStore s;
        kx::RegisterBuiltinBlocks(s);
        return s;
    }();
    return store;
}

std::vector<std::string> RunResult::lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

std::vector<nlohmann::ordered_json> RunResult::records() const {
    std::vector<nlohmann::ordered_json> v;
    for (const std::string& l : lines()) v.push_back(nlohmann::ordered_json::parse(l));
    return v;
}

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

RunResult RunCli(const std::vector<std::string>& args, const std::string& workDir,
                 const std::optional<std::string>& input, std::optional<unsigned> addressLimitKiB) {
    TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");
    // Without input the child reads /dev/null, so it sees end of input at once rather than reading
    // the test's own standard input.
    const std::string inPath = input ? capture.write("stdin", *input) : std::string("/dev/null");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());
    // A limit is set by the shell, which then becomes kestrix-cli.
    std::vector<std::string> all;
    if (addressLimitKiB)
        all = {"/bin/sh", "-c", "ulimit -v " + std::to_string(*addressLimitKiB) + " && exec \"$0\" \"$@\""};
    all.push_back(KX_CLI_PATH);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must stay alive until posix_spawn returns.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("kestrix-cli could not be started");
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    // A death by signal is reported as 128 plus the signal number, as shells do: SIGABRT (6) gives
    // 134.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kxcli-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string p = file(name);
    // Lets a name containing slashes place its file in subfolders.
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

}  // namespace kxcli
