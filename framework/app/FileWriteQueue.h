// Files written off the main thread: the screenshots and the image dump hand their pixels to one
// writer thread, which runs the writes in the order they came. A write makes its file whole under
// a name of its own and then renames it, so a reader never sees half a picture. Pending writes
// finish before the process ends (the queue is drained at the application's end and again when
// the process exits).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ImageLib {
class Image;
}

namespace Pavo {

// Runs `write` on the writer thread, after every write queued before it.
void QueueFileWrite(std::function<void()> write);
// Returns once every write queued so far has finished.
void WaitForFileWrites();

enum class ImageFileKind
{
    Png,       // fast PNG with alpha
    OpaquePng, // fast PNG, RGB
    Jpeg,
};
// Queues `pixels` (0xAARRGGBB, width x height) as a picture at `path`, written to "<path>.tmp" and
// renamed over it; a failed write leaves nothing behind.
void QueueImageWrite(std::vector<uint32_t> pixels, int32_t width, int32_t height, std::string path, ImageFileKind kind);
// Writes `image` whole to `temp` (false when it could not be).
bool WriteImageFile(const ImageLib::Image& image, const std::string& temp, ImageFileKind kind);

} // namespace Pavo
