// A scratch folder for particle files, and small helpers over the library's handles.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class PtcScratch
{
public:
    PtcScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-ptc-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        mRoot = made ? made : "";
    }
    ~PtcScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }
    // Writes the file and returns its full path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = mRoot + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const std::string& Root() const { return mRoot; }

private:
    std::string mRoot;
};
