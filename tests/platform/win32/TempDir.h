// A fresh temporary folder per test, removed afterwards.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

// Each TempDir owns one uniquely named folder under the system temp directory and removes it with
// its contents when destroyed; paths are built by joining strings with "/".
class TempDir
{
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pavo-win32-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place and creates the folder; on failure it
        // returns null and path_ stays empty.
        char* made = ::mkdtemp(tmpl.data());
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    void Write(const std::string& rel, const std::string& bytes) const
    {
        std::filesystem::path p = path_ + "/" + rel;
        // Missing parent folders are created first, so nested relative names work.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(path_ + "/" + rel, std::ios::binary);
        // A missing file gives an empty string, since the failed stream yields no characters.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};
