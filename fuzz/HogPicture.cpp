// fuzz-libs: lanternmoor_game pavo_fuzz_support
// A hidden-object picture over arbitrary files: the input is split at its first line "===" into
// layers.ini and pic.ini of a picture "fz" in a scratch folder. The picture loads with a one-pixel
// image per frame, every element runs every animation mode, a grid of points is hit-tested and
// pic.ini is written again.
#include "fuzz/support/FuzzScratch.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

#include "framework/images/MemoryImage.h"
#include "framework/resources/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

// The scratch folder, entered once: the picture reads data/hog/fz/ under the current folder.
const fs::path& Folder()
{
    static const FuzzSupport::ScratchFolder dir("pavo-fuzz-hogpicture-");
    static const bool entered = [] {
        fs::create_directories(dir.path / "data" / "hog" / "fz");
        ::setenv("PAVO_HEADLESS", "1", 1);
        return ::chdir(dir.path.c_str()) == 0;
    }();
    if (!entered)
        std::abort();
    return dir.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path folder = Folder() / "data" / "hog" / "fz";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find("\n===\n");
    std::ofstream(folder / "layers.ini", std::ios::binary) << bytes.substr(0, split);
    if (split != std::string::npos)
        std::ofstream(folder / "pic.ini", std::ios::binary) << bytes.substr(split + 5);
    else
        fs::remove(folder / "pic.ini");

    {
        TPicture picture("fz", nullptr, false);
        const uint32_t pixel = 0xFF808080u;
        while (!PendingFrameImages().empty()) {
            auto* image = new MemoryImage();
            image->SetPixels(&pixel, 1, 1, true);
            PendingFrameImages().front().mSprite->SetImage(image);
            PendingFrameImages().pop_front();
        }

        picture.mDrawn = picture.mScenery;
        picture.mDrawn.insert(picture.mDrawn.end(), picture.mObjects.begin(), picture.mObjects.end());
        for (TPaintElement* element : picture.mDrawn) {
            element->ResetFrame();
            const int readMode = element->mMode;
            for (int mode : {readMode, 0, 1, 2, 4, 3}) {
                element->mMode = mode;
                element->mPausePhase = mode == 2 ? 2 : 0;
                element->mTime = 0.0f;
                for (float dt : {0.01f, 0.37f, 1.0f, 7.5f, 1e6f})
                    element->Update(dt);
            }
            element->SetInactive((element->mDepth & 1) != 0);
        }
        for (int y = -64; y <= 1024; y += 32)
            for (int x = -64; x <= 1280; x += 32)
                picture.HitTest(x, y);

        IniFile out;
        picture.WritePicIni(out);
        out.Save((Folder() / "written.ini").string());
    }
    PendingFrameImages().clear();
    return 0;
}
