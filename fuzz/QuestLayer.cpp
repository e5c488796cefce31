// fuzz-libs: lanternmoor_game
// Scene layer elements from arbitrary bytes: every element of the document bound as each layer
// kind over a fixed set of painted-layer records, then faded, animated, hit-tested, cloned and
// drawn plain, transformed and through a distortion, with pictures on the bound layers.
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstParticlesLayer.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/Layer/QstTextLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/SceneDistortion.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Pavo;

namespace {

// Texts the language table misses are added to its file: it lives in a scratch folder of its own.
bool EnterScratchFolder()
{
    // The lambda runs once per process; later calls return the cached result without changing
    // directory again.
    static const bool entered = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-fuzz-quest-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        if (!made)
            return false;
        // Static so the capture-less exit handler can reach the path.
        static std::string kept = made;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(kept, error);
        });
        return chdir(made) == 0;
    }();
    return entered;
}

// The handler adds up the message and element path lengths, so each error's text is built and
// read, and it answers false to every error.
struct Reporter
{
    bool OnXmlError(const std::string& message, const TiXmlElement* element)
    {
        mLength += message.size() + GetXmlElementPath(element, "target_item").size();
        return false;
    }
    size_t mLength = 0;
};

// The caller owns the image; every third pixel is fully zero and the others are 0x80FF8040 plus
// their index, so pixel 1 is 0x80FF8041.
MemoryImage* Picture(int32_t width, int32_t height)
{
    auto* picture = new MemoryImage();
    picture->CreateBlank(width, height);
    uint32_t* bits = picture->GetPixels();
    for (int32_t i = 0; i < width * height; ++i)
        bits[i] = (i % 3 == 0) ? 0 : 0x80FF8040u + static_cast<uint32_t>(i);
    picture->MarkPixelsChanged();
    return picture;
}

// Each layer is updated with steps of zero, a small step, the element's own number and 1e30, and
// drawn five ways after each step: plain, scaled, rotated, and plain and scaled through the
// distortion.
void Exercise(QstLayer& layer, float number)
{
    MemoryImage target;
    target.CreateBlank(64, 48);
    Graphics g(&target);
    // A fractional offset on the target, so drawing never starts on a whole pixel.
    g.mTransX = 1.5f;
    DrawTransform plain;
    plain.Translate(number, -number / 3);
    DrawTransform zoomed = plain;
    zoomed.Scale(1.5f, 0.5f);
    DrawTransform turned;
    turned.Rotate(number);
    turned.Translate(20, 10);
    SceneDistortion distortion(64, 48);
    distortion.mTime = number;
    SeaWaveClock = number;
    for (float dt : {0.0f, 0.01f, number, 1e30f}) {
        layer.Update(dt);
        layer.Draw(&g, plain, nullptr);
        layer.Draw(&g, zoomed, nullptr);
        layer.Draw(&g, turned, nullptr);
        layer.Draw(&g, plain, &distortion);
        layer.Draw(&g, zoomed, &distortion);
    }
    // Points run from -1 up to INT32_MAX, with y half of x; 7 tests (7, 3).
    for (int32_t p : {-1, 0, 1, 7, 100, INT32_MAX})
        layer.AcceptsPoint(p, p / 2);
    layer.SetVisible(false, true);
    layer.SetGroupVisible(true, false);
    layer.SetActive(true, true);
    // The clone is drawn after the visibility and activity changes, so it starts from the changed
    // state.
    std::unique_ptr<QstLayer> copy(layer.Clone());
    copy->Update(number);
    copy->Draw(&g, turned, &distortion);
    // The sea clock is global, so it goes back to zero and the next layer starts from the same
    // clock.
    SeaWaveClock = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // TinyXML parses nested elements recursively; a bounded input keeps the depth bounded.
    if (size > 4096 || !EnterScratchFolder())
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    // Parsing stops at the first NUL in the input.
    doc.Parse(text.c_str());
    TiXmlElement* root = doc.RootElement();
    if (!root)
        return 0;

    Reporter reporter;
    SLoadLayerDataCont context;
    // No picture exists at this folder, so pictures are attached by hand after binding.
    context.mFolder = "no/such/folder/";
    // The empty name and the names with an underscore or a slash are all bound as records. The
    // first record gets depth INT32_MAX and the others get position times 100; "door/open1", the
    // third, gets depth 200, x 14 and y -2.
    const char* names[] = {"back", "key", "door/open1", "door/open2", "door/_glow", "room/_lamp_fx", ""};
    float position = 0;
    for (const char* name : names) {
        PsdLayerRecord& record = context.mLayerRecords.emplace_back();
        record.mName = name;
        record.mDepth = position == 0 ? INT32_MAX : static_cast<int32_t>(position * 100);
        record.mX = position * 7;
        record.mY = -position;
        position += 1;
    }

    // Both loops count into one total, so at most 16 elements are bound per input: siblings of the
    // root, and down each one's chain of first children.
    int elements = 0;
    for (TiXmlElement* e = root; e && elements < 16; e = e->NextSiblingElement(), ++elements) {
        for (TiXmlElement* child = e; child && elements < 16; child = child->FirstChildElement(), ++elements) {
            QstXmlElement element(child, QstXmlErrorHandler(&reporter, &Reporter::OnXmlError));
            const float number = element.GetFloat("x", 0.5f);
            TPoint<float> at;
            // Kinds 0 to 4 are image, animation, text, particles and sea; the sea reuses image
            // data. When binding fails, the data is deleted and that kind is skipped.
            for (int kind = 0; kind < 5; ++kind) {
                std::unique_ptr<QstLayer> layer;
                if (kind == 0 || kind == 4) {
                    auto* d = new QstImageLayerData(0);
                    if (!d->DoInitFromXML(&element, context, "owner", at, nullptr)) {
                        delete d;
                        continue;
                    }
                    // The size follows the running count; at count 10 the picture is 2 by 3. The
                    // width comes from the element's "x" and the height from the picture.
                    d->mImage = Picture(1 + elements % 9, 1 + elements % 4);
                    d->mLoaded = true;
                    d->mWidth = number;
                    d->mHeight = static_cast<float>(d->mImage->mHeight);
                    layer.reset(kind == 0 ? new QstImageLayer(d) : new QstSeaLayer(d));
                } else if (kind == 1) {
                    auto* d = new QstAnimLayerData(0);
                    if (!d->DoInitFromXML(&element, context, "owner", at, nullptr)) {
                        delete d;
                        continue;
                    }
                    d->EnsureLoaded();
                    // Every frame gets a 2 by 3 picture after loading, because the folder holds
                    // none.
                    for (auto& frame : d->mFrames)
                        frame.mImage = Picture(2, 3);
                    layer.reset(new QstAnimLayer(d));
                } else if (kind == 2) {
                    auto* d = new QstTextLayerData(0);
                    if (!d->DoInitFromXML(&element, context, "owner", at, nullptr)) {
                        delete d;
                        continue;
                    }
                    layer.reset(new QstTextLayer(d));
                } else {
                    auto* d = new QstParticlesLayerData(0);
                    if (!d->DoInitFromXML(&element, context, "owner", at, nullptr)) {
                        delete d;
                        continue;
                    }
                    d->mStartTime = 0;
                    layer.reset(new QstParticlesLayer(d));
                }
                // The position comes from DoInitFromXML through "at".
                layer->mX = at.mX;
                layer->mY = at.mY;
                Exercise(*layer, number);
                // The mask comes from the element, "door" by default, and is tested against the
                // group name "group".
                layer->mData->DoIsInVisibleGroup("group", element.GetString("mask", "door"));
            }
        }
    }
    return 0;
}
