// Replays fuzz inputs without libFuzzer: fuzz_replay <target> <file or folder>...
// passes every file named on the command line, or every file inside a named folder,
// once to that target's entry point.
#include "FuzzTargets.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#define PAVO_FUZZ_DECLARE(name) extern "C" int PavoFuzz_##name(const uint8_t* data, size_t size);
PAVO_FUZZ_TARGETS(PAVO_FUZZ_DECLARE)
#undef PAVO_FUZZ_DECLARE

namespace {

using Entry = int (*)(const uint8_t* data, size_t size);

struct FuzzTarget
{
    const char* name;
    Entry run;
};

#define PAVO_FUZZ_ROW(name) {#name, PavoFuzz_##name},
constexpr FuzzTarget kFuzzTargets[] = {PAVO_FUZZ_TARGETS(PAVO_FUZZ_ROW)};
#undef PAVO_FUZZ_ROW

void RunFile(Entry run, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run(bytes.data(), bytes.size());
}

Entry FindTarget(const char* name)
{
    for (const FuzzTarget& target : kFuzzTargets)
        if (std::strcmp(target.name, name) == 0)
            return target.run;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> [file or folder]...\n", argv[0]);
        return 2;
    }
    const Entry run = FindTarget(argv[1]);
    if (!run) {
        std::fprintf(stderr, "%s: unknown fuzz target '%s'; known:", argv[0], argv[1]);
        for (const FuzzTarget& target : kFuzzTargets)
            std::fprintf(stderr, " %s", target.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // Made absolute before the first run: the scene targets work in a folder of their own and
    // change the current directory there. A name that is nothing replays nothing: an error, not
    // a pass.
    std::vector<std::filesystem::path> paths;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        std::filesystem::path path = std::filesystem::absolute(argv[i], error);
        if (error || !std::filesystem::exists(path, error)) {
            std::fprintf(stderr, "%s: no such file or folder: %s\n", argv[0], argv[i]);
            return 2;
        }
        paths.push_back(std::move(path));
    }
    int count = 0;
    run(nullptr, 0);
    for (const std::filesystem::path& arg : paths) {
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) {
                    RunFile(run, entry.path());
                    ++count;
                }
        } else {
            RunFile(run, arg);
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
