// A loading thread makes and fills surfaces while the main thread blits and presents, as the
// program's loading thread does during a board switch.
#include <atomic>
#include <mutex>
#include <thread>

#include "DDrawTestUtil.h"

using namespace ddtest;

TEST(DDrawThreads, LoadingThreadMakesSurfacesWhileTheMainThreadBlits)
{
    // The loader thread creates and fills 150 small surfaces while this thread blits, so surface
    // creation and Blt run at the same time on one DirectDraw object; the checks at the end look
    // at the last blit, each loaded surface and the free video memory.
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    Ref<IDirectDrawSurface7> src(MakeSurface(dd.get(), 64, 64, FormatX8888()));
    Ref<IDirectDrawSurface7> dst(MakeSurface(dd.get(), 64, 64, FormatX8888(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY));
    Fill(src.get(), [](int x, int y) { return Noise(x, y) & 0xFFFFFF; });
    DDSCAPS2 caps = {DDSCAPS_VIDEOMEMORY, 0, 0, 0};
    DWORD freeBefore = 0;
    // Free video memory is taken after src and dst exist, so once every loaded surface is released
    // the count must come back to exactly this value.
    ASSERT_EQ(dd->GetAvailableVidMem(&caps, nullptr, &freeBefore), DD_OK);

    std::vector<IDirectDrawSurface7*> loaded;
    std::mutex loadedMutex;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (uint32_t i = 0; i < 150; ++i) {
            // Odd iterations ask for video memory and even ones for system memory, so both
            // allocation paths run on the loading thread.
            DWORD memory = i % 2 ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
            IDirectDrawSurface7* s = MakeSurface(dd.get(), 16, 16, Format565(), DDSCAPS_OFFSCREENPLAIN | memory);
            // A surface that could not be made is skipped here, but the size check after join then
            // fails, since all 150 are required.
            if (!s)
                continue;
            Fill(s, [i](int, int) { return i; });
            std::lock_guard<std::mutex> lock(loadedMutex);
            loaded.push_back(s);
        }
        done = true;
    });
    int blits = 0;
    // The loop runs until the loader is done and at least 50 blits have run, so the blits still
    // overlap with loading even if the loader finishes early.
    while (!done || blits < 50) {
        RECT to = {blits % 8, 0, blits % 8 + 56, 64};
        RECT from = {0, 0, 56, 64};
        ASSERT_EQ(dst->Blt(&to, src.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
        ++blits;
    }
    loader.join();
    Pixels p = Read(dst.get());
    // The last blit's offset: with 53 blits it is 52 % 8 = 4, so columns 4..59 must hold source
    // columns 0..55.
    const int shift = (blits - 1) % 8;
    for (int y = 0; y < 64; ++y)
        for (int x = shift; x < shift + 56; ++x)
            ASSERT_EQ(p.at(x, y), Noise(x - shift, y) & 0xFFFFFF);
    ASSERT_EQ(loaded.size(), 150u);
    for (size_t i = 0; i < loaded.size(); ++i) {
        Pixels q = Read(loaded[i]);
        // Fill wrote the loop index into every pixel, so opposite corners match unless a surface's
        // contents were mixed up.
        EXPECT_EQ(q.at(15, 15), q.at(0, 0));
        loaded[i]->Release();
    }
    DWORD freeAfter = 0;
    ASSERT_EQ(dd->GetAvailableVidMem(&caps, nullptr, &freeAfter), DD_OK);
    EXPECT_EQ(freeAfter, freeBefore);
}
