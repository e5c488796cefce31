/*
 * Makes the texture frames of particle types, either by drawing a shape from a coverage function
 * or by cutting cells out of a decoded PNG. Both paths go through Shared, a process-wide registry
 * keyed by a description of the source: a request whose key still has a live frame gets that
 * frame, otherwise a new one is built and given a fresh identity. Frames are handed out as const,
 * so once shared their pixels do not change. LayOutSheet then places a type's frames side by side
 * and works out each frame's coordinates within the sheet.
 */
#include "platform/magic/PtcTextures.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace Pavo::Magic {

namespace {

// Frames by what they are made from; an identity is given once and kept while any file uses it.
struct FrameRegistry
{
    // Guards the map and the identity counter when several threads load files.
    std::mutex lock;
    // weak_ptr entries do not keep frames alive. Once no file holds a frame, a later request
    // rebuilds it under a new identity.
    std::map<std::string, std::weak_ptr<const Frame>> frames;
    int32_t nextIdentity = 1;
};

FrameRegistry& Registry()
{
    static FrameRegistry* registry = new FrameRegistry(); // outlives every static user
    return *registry;
}

// make runs under the lock, so two threads asking for one key get one frame. A slow build blocks
// every other request meanwhile.
template <class Make> std::shared_ptr<const Frame> Shared(const std::string& key, Make&& make)
{
    FrameRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.frames.find(key);
    if (found != r.frames.end()) {
        if (auto frame = found->second.lock())
            return frame;
    }
    // Expired entries go when a new frame comes, so the table tracks what files hold.
    std::erase_if(r.frames, [](const auto& entry) { return entry.second.expired(); });
    auto frame = std::make_shared<Frame>();
    make(*frame);
    // Identities start at 1, so 0, the Frame default, is never given.
    frame->identity = r.nextIdentity++;
    r.frames[key] = frame;
    return frame;
}

// The block is zeroed first. The tag goes at offset 0, the width at 32 and the height at 36, so
// MAGIC_TEXTURE_HEADER_BYTES must be at least 40.
void AllocatePixels(Frame& frame, int width, int height)
{
    frame.width = width;
    frame.height = height;
    frame.block.assign(MAGIC_TEXTURE_HEADER_BYTES + static_cast<size_t>(width) * height * 4, 0);
    // The header names its layout, so a block can be told apart in a debugger.
    const char tag[] = "MAGIC FRAME ARGB32";
    std::memcpy(frame.block.data(), tag, sizeof tag);
    std::memcpy(frame.block.data() + 32, &width, 4);
    std::memcpy(frame.block.data() + 36, &height, 4);
}

uint32_t* Pixels(Frame& frame)
{
    return reinterpret_cast<uint32_t*>(frame.block.data() + MAGIC_TEXTURE_HEADER_BYTES);
}

float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Coverage 0..1 of a shape at (u, v) in -1..1.
float ShapeCoverage(Shape shape, float u, float v)
{
    // Disc: smoothstep of 1 - d, 0.5 at d = 0.5. Ring: peaks at d = 0.7 and reaches 0 at 0.45 and
    // 0.95. Spark: an ellipse with u scaled by 4, ending at |u| = 0.25 on its axis. Star: two thin
    // bars that end at 1/8 across, plus a core of radius 0.4.
    const float d = std::sqrt(u * u + v * v);
    switch (shape) {
    case Shape::Disc: {
        const float t = Clamp01(1 - d);
        return t * t * (3 - 2 * t);
    }
    case Shape::Ring: {
        const float t = Clamp01(1 - std::fabs(d - 0.7f) / 0.25f);
        return t * t;
    }
    case Shape::Spark: {
        const float e = std::sqrt(u * u * 16 + v * v);
        const float t = Clamp01(1 - e);
        return t * t;
    }
    case Shape::Star: {
        const float h = Clamp01(1 - std::sqrt(u * u + v * v * 64));
        const float w = Clamp01(1 - std::sqrt(u * u * 64 + v * v));
        const float core = Clamp01(1 - d * 2.5f);
        return Clamp01(std::max({h * h, w * w, core}));
    }
    }
    return 0;
}

} // namespace

// Alpha 0 is made opaque so that 0x00FF8000 and 0xFFFF8000 give one key and one frame.
std::string GeneratedFrameKey(Shape shape, int size, uint32_t color)
{
    if ((color >> 24) == 0)
        color |= 0xFF000000u;
    return "gen " + std::to_string(static_cast<int>(shape)) + " " + std::to_string(size) + " " +
           std::to_string(color);
}

std::shared_ptr<const Frame> GeneratedFrame(Shape shape, int size, uint32_t color)
{
    // The normalised alpha is also needed below, where it scales the coverage of every pixel.
    if ((color >> 24) == 0)
        color |= 0xFF000000u;
    return Shared(GeneratedFrameKey(shape, size, color), [&](Frame& frame) {
        AllocatePixels(frame, size, size);
        uint32_t* out = Pixels(frame);
        const float alpha = static_cast<float>(color >> 24);
        const float half = static_cast<float>(size) * 0.5f;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Samples at pixel centres: with size 4 and half 2, x = 0 gives u = -0.75 and x =
                // 3 gives 0.75.
                const float u = (static_cast<float>(x) + 0.5f - half) / half;
                const float v = (static_cast<float>(y) + 0.5f - half) / half;
                // Only the alpha varies across pixels; every pixel keeps the colour's RGB, not
                // premultiplied.
                const uint32_t a = static_cast<uint32_t>(ShapeCoverage(shape, u, v) * alpha + 0.5f);
                out[y * size + x] = (a << 24) | (color & 0xFFFFFFu);
            }
        }
    });
}

bool PngFrames(const std::string& hostPath, int columns, int rows, size_t maxBytes,
               std::vector<std::shared_ptr<const Frame>>& frames, size_t* decodedBytes, std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The begin call reads only the header, so the limits below are checked before any pixels are
    // decoded.
    if (!png_image_begin_read_from_file(&image, hostPath.c_str())) {
        *error = "cannot read PNG " + hostPath;
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    // Integer division drops leftover pixels: 100 wide with 3 columns gives 33-pixel cells and 1
    // unused column.
    const int cellW = width / columns;
    const int cellH = height / rows;
    if (width > kMaxSheetWidth * 4 || height > kMaxFrameSide * 4 || cellW < 1 || cellH < 1 ||
        cellW > kMaxFrameSide || cellH > kMaxFrameSide) {
        png_image_free(&image);
        *error = "PNG cell size out of range: " + hostPath;
        return false;
    }
    // The budget is charged for the whole picture, not only for the cells used.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes > maxBytes) {
        png_image_free(&image);
        *error = "textures of the file over " + std::to_string(kMaxTextureBytesPerFile >> 20) + " MiB at PNG " +
                 hostPath;
        return false;
    }
    *decodedBytes = bytes;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // A row stride of 0 asks for tightly packed rows, matching the width * height buffer.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        *error = "cannot decode PNG " + hostPath;
        return false;
    }
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            // The key holds the path, the grid and the cell index, so the same file cut into a
            // different grid makes different frames.
            const std::string key = "png " + hostPath + " " + std::to_string(columns) + "x" + std::to_string(rows) +
                                    " " + std::to_string(row * columns + col);
            // The copy runs only when the registry has no live frame for this key.
            frames.push_back(Shared(key, [&](Frame& frame) {
                AllocatePixels(frame, cellW, cellH);
                uint32_t* out = Pixels(frame);
                for (int y = 0; y < cellH; ++y)
                    std::memcpy(out + y * cellW, &pixels[static_cast<size_t>(row * cellH + y) * width + col * cellW],
                                static_cast<size_t>(cellW) * 4);
            }));
        }
    }
    return true;
}

// No frames leaves no texture records and succeeds. One frame gets a sheet of its own size.
// Otherwise, for example, widths 40 + 40 = 80 and tallest 40 give a 128 x 64 sheet, and the second
// frame spans 0.3125..0.625.
bool LayOutSheet(TypeDef& type, std::string* error)
{
    type.textures.clear();
    if (type.frames.empty())
        return true;
    int total = 0;
    int tallest = 0;
    for (const auto& frame : type.frames) {
        total += frame->width;
        tallest = std::max(tallest, frame->height);
    }
    int sheetW = total;
    int sheetH = tallest;
    if (type.frames.size() > 1) {
        sheetW = std::bit_ceil(static_cast<unsigned>(total));
        sheetH = std::bit_ceil(static_cast<unsigned>(tallest));
    }
    // Only the width is checked: every frame is at most 512 tall, so sheetH never passes 512.
    if (sheetW > kMaxSheetWidth) {
        *error = "sheet of type " + type.name + " wider than " + std::to_string(kMaxSheetWidth);
        return false;
    }
    int x = 0;
    for (const auto& frame : type.frames) {
        MAGIC_TEXTURE t;
        // Points into the frame's block, which stays alive as long as the type holds the frame's
        // shared_ptr.
        t.data = frame->block.data();
        t.identity = frame->identity;
        t.left = static_cast<float>(x) / static_cast<float>(sheetW);
        t.top = 0;
        t.right = static_cast<float>(x + frame->width) / static_cast<float>(sheetW);
        t.bottom = static_cast<float>(frame->height) / static_cast<float>(sheetH);
        t.frameWidth = frame->width;
        t.frameHeight = frame->height;
        t.sheetWidth = sheetW;
        t.sheetHeight = sheetH;
        type.textures.push_back(t);
        x += frame->width;
    }
    return true;
}

} // namespace Pavo::Magic
