// Packs a program folder the way it ships: "game.dat" holds "data\", "main.pak" the read-only files
// of "res\" and "logo\". Loose beside them stay what the game writes or what is read from the disk
// rather than through the archives: the language tables "res\lang*.ini" (the game appends missing
// keys), the movies "res\movies\", the particle library's "res\*.ptc" and their picture strips.
// The program's top-level files (the executable) are hard-linked, or copied where links fail.
//
//   pavo_pakgen <program folder> <packed folder>
//
// The packed folder is made afresh. Both archives come from the program's own builder.
#include "framework/resources/PakBuilder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A "res\" file read from the disk or written by the game (path relative to the program folder,
// with the builder's separators).
bool StaysLoose(const std::string& path)
{
    const std::string lower = Lower(path);
    const std::string name = lower.substr(lower.find_last_of('\\') + 1);
    const std::string extension = name.find('.') == std::string::npos ? "" : name.substr(name.rfind('.'));
    return lower.rfind("res\\movies\\", 0) == 0 || name.rfind("lang", 0) == 0 || extension == ".ptc" ||
           extension == ".png";
}

bool Fail(const std::string& what)
{
    std::fprintf(stderr, "pavo_pakgen: %s\n", what.c_str());
    return false;
}

bool Place(const fs::path& from, const fs::path& to, bool link)
{
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    if (link) {
        fs::create_hard_link(from, to, error);
        if (!error)
            return true;
        error.clear();
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error || Fail("cannot copy " + from.string() + " to " + to.string() + ": " + error.message());
}

bool Pack(const fs::path& program, const fs::path& packed)
{
    std::error_code error;
    fs::remove_all(packed, error);
    fs::create_directories(packed, error);
    if (error)
        return Fail("cannot make " + packed.string() + ": " + error.message());
    fs::current_path(program, error);
    if (error)
        return Fail("cannot enter " + program.string() + ": " + error.message());

    std::vector<Pavo::PakBuildRecord> data;
    if (!Pavo::CollectPakFiles(data, "data") || data.empty())
        return Fail("cannot list " + (program / "data").string());
    if (!Pavo::WritePakArchive(data, (packed / "game.dat").string()))
        return Fail("cannot write " + (packed / "game.dat").string());

    std::vector<Pavo::PakBuildRecord> res, main;
    if (!Pavo::CollectPakFiles(res, "res") || !Pavo::CollectPakFiles(main, "logo"))
        return Fail("cannot list res and logo");
    std::vector<Pavo::PakBuildRecord> mainPak;
    for (const Pavo::PakBuildRecord& record : res) {
        if (!StaysLoose(record.mPath)) {
            mainPak.push_back(record);
            continue;
        }
        std::string relative = record.mPath;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        if (!Place(program / relative, packed / relative, false))
            return false;
    }
    mainPak.insert(mainPak.end(), main.begin(), main.end());
    if (!Pavo::WritePakArchive(mainPak, (packed / "main.pak").string()))
        return Fail("cannot write " + (packed / "main.pak").string());

    for (const fs::directory_entry& entry : fs::directory_iterator(program))
        if (entry.is_regular_file() && !Place(entry.path(), packed / entry.path().filename(), true))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s program-folder packed-folder\n", argv[0]);
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    const fs::path packed = fs::absolute(argv[2]);
    return Pack(program, packed) ? 0 : 1;
}
