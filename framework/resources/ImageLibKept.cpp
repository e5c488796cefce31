// ImageLib: pictures kept for the next read of the same files (see ReadImageKept in ImageLib.h).
// The buffers move, never copy: an image hands its buffer back when it goes, and the next reader of
// the same files takes it over.
#include "framework/base/BigBuffers.h"
#include "framework/resources/ImageLibCodecs.h"

#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <unordered_map>

namespace ImageLib {

struct FileKey
{
    bool present = false;
    Image* (*decode)(ImageSource&) = nullptr;
    uint64_t size = 0;
    uint64_t hash[2] = {0, 0};

    bool operator==(const FileKey& o) const
    {
        return present == o.present && decode == o.decode && size == o.size && hash[0] == o.hash[0] &&
               hash[1] == o.hash[1];
    }
};

struct PictureKey
{
    bool lookForAlpha = false;
    uint32_t alphaOnlyColor = 0;
    FileKey colour;
    FileKey alpha;
    // Of the pixels as read: a picture handed back must still hash to it.
    uint64_t pixelsHash = 0;

    bool SameFiles(const PictureKey& o) const
    {
        return lookForAlpha == o.lookForAlpha && alphaOnlyColor == o.alphaOnlyColor && colour == o.colour &&
               alpha == o.alpha;
    }
    uint64_t Bucket() const { return colour.hash[0] ^ (alpha.hash[0] * 31) ^ alphaOnlyColor; }
};

namespace {

// Four lanes of multiply and shift over 8-byte words, the last partial word padded with zeros and
// the length mixed in at the end; each step is a bijection of its lane, so two inputs that differ
// in one word never meet. Two seeds give the two halves of a 128-bit key.
uint64_t HashBytes(const uint8_t* data, size_t size, uint64_t seed)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lanes[4] = {seed ^ 0x243F6A8885A308D3ull, seed ^ 0x13198A2E03707344ull,
                         seed ^ 0xA4093822299F31D0ull, seed ^ 0x082EFA98EC4E6C89ull};
    size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int l = 0; l < 4; ++l) {
            uint64_t v;
            std::memcpy(&v, data + i + l * 8, 8);
            lanes[l] = (lanes[l] ^ v) * kMul;
            lanes[l] ^= lanes[l] >> 31;
        }
    for (int l = 0; i < size; ++l, i += 8) {
        uint64_t v = 0;
        std::memcpy(&v, data + i, size - i < 8 ? size - i : 8);
        lanes[l] = (lanes[l] ^ v) * kMul;
        lanes[l] ^= lanes[l] >> 31;
    }
    uint64_t h = seed ^ size;
    for (uint64_t lane : lanes) {
        h = (h ^ lane) * kMul;
        h ^= h >> 29;
    }
    return h;
}

FileKey KeyOf(const WholeFile& file)
{
    FileKey key;
    key.present = file.present;
    if (file.present) {
        key.decode = file.decode;
        key.size = file.bytes.size();
        key.hash[0] = HashBytes(file.bytes.data(), file.bytes.size(), 0x5851F42D4C957F2Dull);
        key.hash[1] = HashBytes(file.bytes.data(), file.bytes.size(), 0x14057B7EF767814Full);
    }
    return key;
}

struct Kept
{
    PictureKeyRef key;
    uint32_t* bits;
    int width;
    int height;
    // What the buffer holds: a buffer on a mapping of its own holds the whole mapping, up to twice
    // its pixel bytes, and that is what the limit is for.
    size_t held;

    size_t PixelBytes() const { return (static_cast<size_t>(width) * static_cast<size_t>(height) + 1) * 4; }
};

// Most recently kept first; the map finds them by their key's bucket.
struct Store
{
    std::mutex mutex;
    std::list<Kept> pictures;
    std::unordered_multimap<uint64_t, std::list<Kept>::iterator> byBucket;
    size_t bytes = 0;
    size_t limit = kKeptPicturesDefaultLimit;

    std::list<Kept>::iterator Find(const PictureKey& key)
    {
        auto range = byBucket.equal_range(key.Bucket());
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->key->SameFiles(key))
                return it->second;
        return pictures.end();
    }

    // Takes the entry out of the store; the caller owns its buffer.
    Kept Remove(std::list<Kept>::iterator entry)
    {
        auto range = byBucket.equal_range(entry->key->Bucket());
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == entry) {
                byBucket.erase(it);
                break;
            }
        Kept taken = *entry;
        bytes -= taken.held;
        pictures.erase(entry);
        return taken;
    }

    void TrimTo(size_t bound)
    {
        while (bytes > bound && !pictures.empty())
            Pavo::FreeBigBuffer(Remove(std::prev(pictures.end())).bits);
    }
};

Store& TheStore()
{
    // Never destroyed: images still go (and hand their pixels back) while the program's statics go.
    static Store* store = new Store;
    return *store;
}

} // namespace

uint64_t HashPixels(const uint32_t* bits, size_t count)
{
    return HashBytes(reinterpret_cast<const uint8_t*>(bits), count * 4, 0x2545F4914F6CDD1Dull);
}

uint64_t KeptPixelsHash(const PictureKey& key)
{
    return key.pixelsHash;
}

Image* ReadImageKept(const char* name, bool lookForAlpha, PictureKeyRef* keyOut)
{
    if (keyOut)
        keyOut->reset();
    if (!name)
        return nullptr;
    const size_t limit = GetKeptPicturesLimit();
    if (limit == 0 || !keyOut)
        return ReadImage(name, lookForAlpha);

    // The files ReadImage would read, taken as they are now; ReadImage itself where any of them
    // cannot be keyed (a seeking decoder, a file larger than what may be kept).
    const std::string fileName = name;
    WholeFile colour = FirstColourFile(fileName, limit);
    WholeFile alpha;
    if (lookForAlpha) {
        alpha = FirstColourFile(LeadingCompanion(fileName), limit);
        if (!alpha.present)
            alpha = FirstColourFile(fileName + "_", limit);
        if (!alpha.present && !fileName.empty() && fileName.back() == '_')
            alpha = FirstColourFile(fileName, limit);
    }
    if (!colour.present && !alpha.present)
        return nullptr;
    for (const WholeFile* file : {&colour, &alpha})
        if (file->present && (file->tooLarge || !file->decode))
            return ReadImage(name, lookForAlpha);

    auto key = std::make_shared<PictureKey>();
    key->lookForAlpha = lookForAlpha;
    // Only a picture made from its alpha alone is painted in that colour.
    key->alphaOnlyColor = colour.present ? 0 : GetAlphaOnlyColor();
    key->colour = KeyOf(colour);
    key->alpha = KeyOf(alpha);

    Store& store = TheStore();
    {
        std::lock_guard<std::mutex> guard(store.mutex);
        auto found = store.Find(*key);
        if (found != store.pictures.end()) {
            Kept taken = store.Remove(found);
            auto* image = new Image();
            image->mBits = taken.bits;
            image->mWidth = taken.width;
            image->mHeight = taken.height;
            *keyOut = taken.key;
            return image;
        }
    }

    std::unique_ptr<Image> colourImage, alphaImage;
    if (colour.present) {
        MemorySource source(colour.bytes.data(), colour.bytes.size());
        colourImage.reset(colour.decode(source));
        if (!colourImage)
            return ReadImage(name, lookForAlpha); // the next format in ReadImage's order may read
    }
    if (alpha.present) {
        MemorySource source(alpha.bytes.data(), alpha.bytes.size());
        alphaImage.reset(alpha.decode(source));
        if (!alphaImage)
            return ReadImage(name, lookForAlpha);
    }
    Image* image = MergeAlpha(std::move(colourImage), std::move(alphaImage), GetAlphaOnlyColor());
    if (image && image->mBits) {
        key->pixelsHash =
            HashPixels(image->mBits, static_cast<size_t>(image->mWidth) * static_cast<size_t>(image->mHeight));
        *keyOut = std::move(key);
    }
    return image;
}

void KeepPicture(const PictureKeyRef& key, uint32_t* bits, int width, int height)
{
    if (!bits)
        return;
    Kept kept{key, bits, width, height, 0};
    kept.held = width > 0 && height > 0 ? Pavo::BigBufferHeldBytes(bits, kept.PixelBytes()) : 0;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    if (!key || width <= 0 || height <= 0 || kept.held > store.limit ||
        store.Find(*key) != store.pictures.end()) {
        Pavo::FreeBigBuffer(bits);
        return;
    }
    store.TrimTo(store.limit - kept.held);
    store.pictures.push_front(kept);
    store.byBucket.emplace(key->Bucket(), store.pictures.begin());
    store.bytes += kept.held;
}

void SetKeptPicturesLimit(size_t bytes)
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    store.limit = bytes;
    store.TrimTo(bytes);
}

size_t GetKeptPicturesLimit()
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    return store.limit;
}

size_t KeptPicturesBytes()
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    return store.bytes;
}

size_t KeptPicturesCount()
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    return store.pictures.size();
}

void ClearKeptPictures()
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    store.TrimTo(0);
}

} // namespace ImageLib
