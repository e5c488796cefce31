/*
 * Counted handles to shared-image map entries: copying or assigning a handle raises the entry's
 * atomic count, and Release lowers it, setting the host's purge flag when it reaches zero so
 * unreferenced images can be deleted later. A handle may also carry an unshared image, which
 * GetImage returns ahead of the entry's image. Copies and assignments carry that pointer with
 * mOwnsUnshared cleared, so Release deletes it only through a handle whose flag is set.
 */
#include "framework/images/SharedImage.h"

#include "framework/images/Image.h"
#include "framework/images/ImageHost.h"

namespace Pavo {

SharedImageRef::SharedImageRef(const SharedImageRef& other)
    : mSharedImage(other.mSharedImage), mUnsharedImage(other.mUnsharedImage), mOwnsUnshared(false)
{
    if (mSharedImage)
        ++mSharedImage->mRefCount;
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other)
{
    if (this == &other)
        return *this;
    // Take the new reference first so assigning a handle of the same entry never lets it reach 0.
    SharedImage* entry = other.mSharedImage;
    if (entry)
        ++entry->mRefCount;
    Image* unshared = other.mUnsharedImage;
    Release();
    mSharedImage = entry;
    mUnsharedImage = unshared;
    mOwnsUnshared = false;
    return *this;
}

SharedImageRef::~SharedImageRef()
{
    Release();
}

void SharedImageRef::Release()
{
    if (mOwnsUnshared && mUnsharedImage)
        delete mUnsharedImage;
    mUnsharedImage = nullptr;
    if (mSharedImage) {
        // Only the decrement that reaches exactly zero raises the flag; the entry itself is not
        // freed here.
        if (--mSharedImage->mRefCount == 0)
            GetImageHost()->SetPurgeSharedImages(true);
    }
    mSharedImage = nullptr;
}

void SharedImageRef::Assign(SharedImage* entry)
{
    if (entry)
        ++entry->mRefCount; // before Release: re-assigning the held entry keeps it alive
    Release();
    mSharedImage = entry;
}

Image* SharedImageRef::LookupSharedImage() const
{
    return mSharedImage ? mSharedImage->mImage : nullptr;
}

Image* SharedImageRef::GetImage() const
{
    if (mUnsharedImage)
        return mUnsharedImage;
    return LookupSharedImage();
}

} // namespace Pavo
