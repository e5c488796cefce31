// The application as the owner of images: the set of all memory images and its lock, images read
// from files, and the shared images counted by (name, variant).
#include "framework/app/PavoAppBase.h"
#include "framework/base/BigBuffers.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"

#include <memory>
#include <type_traits>

namespace Pavo {

namespace {

// The locks each thread took, innermost last: the display can appear or go between a lock and its
// unlock, and the unlock must release the lock that was taken, not the one that is current. Plain
// storage with nothing to destroy: images are still freed (and lock) while a thread's other
// thread-locals and the program's statics are destroyed, after a destructor here would have run.
struct DisplayLocksTaken
{
    // Deeper nesting is not recorded: its unlocks release the lock that is current then.
    static constexpr int kRecorded = 64;
    CriticalSection* sections[kRecorded];
    int depth;
};
static_assert(std::is_trivially_destructible_v<DisplayLocksTaken>);
thread_local DisplayLocksTaken tDisplayLocksTaken{};

} // namespace

void PavoAppBase::LockDisplay()
{
    // Once the display exists its lock is the one lock for images, surfaces and drawing.
    CriticalSection* section = mDDInterface ? &mDDInterface->mCritSect : nullptr;
    if (section)
        section->Enter();
    else
        mDisplayLock.lock();
    DisplayLocksTaken& taken = tDisplayLocksTaken;
    if (taken.depth < DisplayLocksTaken::kRecorded)
        taken.sections[taken.depth] = section;
    ++taken.depth;
}

void PavoAppBase::UnlockDisplay()
{
    DisplayLocksTaken& taken = tDisplayLocksTaken;
    if (taken.depth == 0)
        return; // never locked on this thread: nothing to release
    --taken.depth;
    CriticalSection* section = taken.depth < DisplayLocksTaken::kRecorded
                                   ? taken.sections[taken.depth]
                                   : (mDDInterface ? &mDDInterface->mCritSect : nullptr);
    if (section)
        section->Leave();
    else
        mDisplayLock.unlock();
}

const NativeDisplay* PavoAppBase::GetNativeDisplay() const
{
    // No display device: images use their own 32-bit layout.
    return mDDInterface;
}

bool PavoAppBase::DisplayDrawsIn3D() const
{
    return mDDInterface && mDDInterface->mIs3D;
}

MemoryImage* PavoAppBase::NewImage()
{
    if (mDDInterface)
        return new DDImage(mDDInterface);
    return new MemoryImage(this);
}

Image* PavoAppBase::CreateBlankImage(int32_t width, int32_t height)
{
    MemoryImage* image = NewImage();
    image->CreateBlank(width, height);
    return image;
}

void PavoAppBase::ReleaseImageTextures(MemoryImage& image)
{
    ReleaseTextureSetOf(image);
}

bool PavoAppBase::CopyTexturesToImage(MemoryImage& image)
{
    return CopyTextureSetToImage(image);
}

void PavoAppBase::RestoreImages()
{
    DisplayLock lock(this);
    for (MemoryImage* image : mImageSet)
        image->Commit();
}

void PavoAppBase::PurgeImages()
{
    DisplayLock lock(this);
    for (MemoryImage* image : mImageSet)
        image->DeleteDerivedBuffersAndTexture();
}

Image* PavoAppBase::GetImage(const std::string& path, bool commit)
{
    if (path.empty())
        return nullptr;
    // A picture of the same files handed back by an image gone (a board seen before) is taken over
    // rather than decoded again.
    ImageLib::PictureKeyRef key;
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImageKept(path.c_str(), true, &key));
    if (!decoded)
        return nullptr;
    MemoryImage* image = NewImage();
    image->mFilePath = path;
    // The decoded buffer becomes the image's own: no copy of the pixels.
    const int32_t width = decoded->mWidth;
    const int32_t height = decoded->mHeight;
    uint32_t* bits = decoded->ReleaseBits();
    if (!image->AdoptPixels(bits, width, height, true)) {
        FreeBigBuffer(bits);
        delete image;
        return nullptr;
    }
    image->mReadFrom = std::move(key);
    if (commit)
        image->Commit();
    return image;
}

SharedImageRef& PavoAppBase::LookupSharedImage(SharedImageRef& result, const std::string& name,
                                               const std::string& variant, bool* created)
{
    SharedImageSlot* slot = nullptr;
    bool isNew = false;
    bool mustWait = false;
    {
        DisplayLock lock(this);
        auto inserted = mSharedImages.try_emplace(std::make_pair(name, variant));
        slot = &inserted.first->second;
        isNew = inserted.second;
        result.Assign(&slot->mShared);
        std::lock_guard<std::mutex> guard(mSharedLoadMutex);
        if (isNew)
            slot->mLoading = true;
        else
            mustWait = slot->mLoading;
    }
    if (created)
        *created = isNew;

    if (isNew) {
        // Loaded outside the display lock: the other thread keeps drawing meanwhile.
        Image* image = nullptr;
        if (!name.empty() && name[0] == '!')
            image = NewImage();
        else
            image = GetImage(name, true);
        {
            DisplayLock lock(this);
            slot->mShared.mImage = image;
        }
        {
            std::lock_guard<std::mutex> guard(mSharedLoadMutex);
            slot->mLoading = false;
        }
        mSharedLoaded.notify_all();
    } else if (mustWait) {
        // The entry cannot go away while we wait: our reference holds it.
        std::unique_lock<std::mutex> guard(mSharedLoadMutex);
        mSharedLoaded.wait(guard, [slot] { return !slot->mLoading; });
    }
    return result;
}

void PavoAppBase::PurgeSharedImages()
{
    DisplayLock lock(this);
    if (!mPurgeSharedImagesFlag.exchange(false))
        return;
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mShared.mRefCount.load() == 0) {
            delete it->second.mShared.mImage;
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
}

void PavoAppBase::DiscardSharedImage(const std::string& name, const std::string& variant)
{
    DisplayLock lock(this);
    auto it = mSharedImages.find(std::make_pair(name, variant));
    if (it == mSharedImages.end() || it->second.mShared.mRefCount.load() != 0)
        return;
    {
        std::lock_guard<std::mutex> guard(mSharedLoadMutex);
        if (it->second.mLoading)
            return;
    }
    delete it->second.mShared.mImage;
    mSharedImages.erase(it);
}

} // namespace Pavo
