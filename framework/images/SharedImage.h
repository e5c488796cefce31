// Counted handles to entries of the application's shared-image map.
#pragma once

#include <atomic>
#include <cstdint>

namespace Pavo {

class Image;

// One entry of the shared-image map (owned by the map; guarded by the display lock).
struct SharedImage
{
    Image* mImage = nullptr;
    // Handles are copied and dropped outside the lock, on the main and the loading thread.
    std::atomic<int32_t> mRefCount{0};
};

class SharedImageRef
{
public:
    SharedImage* mSharedImage = nullptr;
    // An image held outside the map; deleted by Release only when mOwnsUnshared is set.
    Image* mUnsharedImage = nullptr;
    bool mOwnsUnshared = false;

    SharedImageRef() = default;
    // Holds the same entry (count + 1) and the same unshared image, without owning it.
    SharedImageRef(const SharedImageRef& other);
    SharedImageRef& operator=(const SharedImageRef& other);
    ~SharedImageRef();

    // Drops what is held. The last reference to an entry raises the host's purge flag; the owner
    // deletes unreferenced shared images later.
    void Release();
    // Release, then hold the entry (may be null).
    void Assign(SharedImage* entry);
    // The entry's image, or null.
    Image* LookupSharedImage() const;
    // The unshared image when set, else the entry's image, or null.
    Image* GetImage() const;
};

} // namespace Pavo
