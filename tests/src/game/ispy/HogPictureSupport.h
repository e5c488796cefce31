// Pictures for the picture, element and hunt tests: folders under data/hog/ in the scratch folder,
// elements built from ini text in memory, and images with chosen opaque pixels.
#pragma once

#include "HogElementFiles.h"
#include "HogTestSupport.h"

#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace HogTest {

using Pixels = std::vector<std::pair<int, int>>;

// data/hog/<folder>/ emptied and written with layers.ini and, unless null, pic.ini.
inline std::string WritePictureFolder(const std::string& folder, const std::string& layers,
                                      const char* pic = nullptr)
{
    const std::string dir = ScratchDir() + "/data/hog/" + folder;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/layers.ini", std::ios::binary) << layers;
    if (pic != nullptr)
        std::ofstream(dir + "/pic.ini", std::ios::binary) << pic;
    return dir;
}

// A width × height image, transparent but for the given pixels (opaque white).
inline Pavo::MemoryImage* NewImage(int width, int height, const Pixels& opaque)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0x00FFFFFFu);
    for (const auto& [x, y] : opaque)
        pixels[static_cast<size_t>(y) * width + x] = 0xFFFFFFFFu;
    auto* image = new Pavo::MemoryImage();
    image->SetPixels(pixels.data(), width, height, true);
    return image;
}

// The same picture as a PNG file.
inline void WritePng(const std::string& path, int width, int height, const Pixels& opaque)
{
    ImageLib::Image image(width, height);
    for (int i = 0; i < width * height; ++i)
        image.mBits[i] = 0x00FFFFFFu;
    for (const auto& [x, y] : opaque)
        image.mBits[y * width + x] = 0xFFFFFFFFu;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(ImageLib::SavePng(&image, path.c_str())) << path;
}

// data/hog/<folder>/<key>.png for each layer key: a small opaque square, so the layer has an
// image to click.
inline void WriteLayerImages(const std::string& folder, std::initializer_list<std::string> keys)
{
    for (const std::string& key : keys)
        WritePng(ScratchDir() + "/data/hog/" + folder + "/" + key + ".png", 4, 4,
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}});
}

// Index of the element's current frame; -1 for none.
inline int FrameIndex(const Pavo::TPaintElement& element)
{
    for (size_t i = 0; i < element.mFrames.size(); ++i)
        if (element.mFrames[i].mSprite == element.mCurrent)
            return static_cast<int>(i);
    return -1;
}

inline std::vector<std::string> NamesOf(const std::vector<Pavo::TPaintElement*>& list)
{
    std::vector<std::string> names;
    for (const Pavo::TPaintElement* element : list)
        names.push_back(element->mName);
    return names;
}

} // namespace HogTest
