/*
 * Runs file writes on one writer thread, started by the first Push, in the order they were queued.
 * Push and Wait share one mutex: Push appends a write and counts it as queued, the thread counts
 * each write it finishes, and Wait blocks until the finished count reaches the queued count it saw
 * on entry. Image writes encode into a temporary file and rename it over the target.
 */
#include "framework/app/FileWriteQueue.h"

#include "framework/resources/ImageLib.h"
#include "platform/win32/Win32.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace Pavo {

namespace {

class WriteQueue
{
public:
    ~WriteQueue()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Stopping is set under the lock so the thread cannot miss it between checking its
            // condition and starting to wait.
            mStopping = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

    void Push(std::function<void()> write)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Started on first use: a program that writes nothing has no writer thread.
        if (!mThread.joinable())
            mThread = std::thread([this] { Run(); });
        mWrites.push_back(std::move(write));
        ++mQueued;
        mWake.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Only writes queued before this call are waited for, so later ones can still be pending
        // on return. If nothing was ever queued, both counts are 0 and it returns at once.
        const uint64_t target = mQueued;
        mDone.wait(lock, [&] { return mFinished >= target; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [&] { return mStopping || !mWrites.empty(); });
            // Stopping still empties the queue first: pending writes finish before the process ends.
            if (mWrites.empty())
                return;
            std::function<void()> write = std::move(mWrites.front());
            mWrites.pop_front();
            // The lock is released during the write so that Push and Wait are not held up by slow
            // disk work.
            lock.unlock();
            write();
            lock.lock();
            ++mFinished;
            mDone.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::deque<std::function<void()>> mWrites;
    uint64_t mQueued = 0;
    uint64_t mFinished = 0;
    bool mStopping = false;
    std::thread mThread;
};

// Made on first use, so it is destroyed (drained) at exit before anything it was given.
WriteQueue& Queue()
{
    static WriteQueue queue;
    return queue;
}

} // namespace

void QueueFileWrite(std::function<void()> write)
{
    Queue().Push(std::move(write));
}

void WaitForFileWrites()
{
    Queue().Wait();
}

bool WriteImageFile(const ImageLib::Image& image, const std::string& temp, ImageFileKind kind)
{
    if (kind == ImageFileKind::Jpeg)
        return ImageLib::SaveJpeg(&image, temp.c_str());
    return ImageLib::SavePng(&image, temp.c_str(), ImageLib::PngWrite{true, kind == ImageFileKind::OpaquePng});
}

void QueueImageWrite(std::vector<uint32_t> pixels, int32_t width, int32_t height, std::string path, ImageFileKind kind)
{
    QueueFileWrite([pixels = std::move(pixels), width, height, path = std::move(path), kind]() mutable {
        ImageLib::Image out(width, height);
        // A failed allocation, or a pixel count other than width x height, writes nothing.
        if (!out.mBits || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            return;
        std::memcpy(out.mBits, pixels.data(), pixels.size() * sizeof(uint32_t));
        // The pixel buffer is freed before encoding, because the image now holds its own copy of
        // the pixels.
        pixels = {};
        const std::string temp = path + ".tmp";
        // Through the platform's file layer, which reads the folder's separators as the game's.
        if (!WriteImageFile(out, temp, kind) || !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
            DeleteFileA(temp.c_str());
    });
}

} // namespace Pavo
