// The sample hidden-object picture "library" as the board shows it when a hunt starts, every element
// through its transform into a 1024 x 768 x 32 screen: ISpy::DrawPicture (HogBoardFrame/pavo) against
// pixman compositing the same images through the same matrices, nearest sampling, the element's
// alpha as a solid mask (HogBoardFrame/pixman). The element whose look is a particle effect (the
// fireplace's flames) is left out on both sides: it is no image composite. A few pixels inside
// elements and on their overlaps are compared first.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "PixmanSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/IniFile.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TNotepad.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

using namespace Pavo;
using PavoBench::Near;
using PavoBench::PixmanCopy;

namespace {

constexpr int kW = 1024, kH = 768;

struct Composite
{
    pixman_image_t* image = nullptr;
    pixman_image_t* mask = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Frame
{
    PavoAppBase app;
    std::unique_ptr<TPicture> picture;
    std::unique_ptr<ISpy> board;
    MemoryImage screen;
    std::vector<std::vector<uint32_t>> stores;
    std::vector<Composite> composites;
    std::vector<uint32_t> out;
    pixman_image_t* dst = nullptr;

    Frame()
    {
        // The picture, the layout and the game ini are read relative to the program folder.
        if (::chdir(PAVO_GAME_DIR) != 0)
            std::perror(PAVO_GAME_DIR);
        GameIni().Load("res\\game.ini");
        TNotepad::ReloadSettings();
        ISpy::ReloadSettings();
        picture = std::make_unique<TPicture>("library", nullptr, true);
        for (std::vector<TPaintElement*>* list : {&picture->mScenery, &picture->mObjects})
            for (TPaintElement* element : *list) {
                element->ResetFrame();
                if (!element->mEffect && element->mCurrent && element->mCurrent->mImage)
                    picture->mDrawn.push_back(element);
            }
        SortPaintElementsByDepth(picture->mDrawn);
        board = std::make_unique<ISpy>();
        board->SetPicture(picture.get());
        screen.CreateBlank(kW, kH);
        // As the display's screen image: opaque, its flags set once and never rescanned.
        screen.ForceAlphaFlags(false, false);
        out.resize(size_t(kW) * kH);
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
        // One draw leaves each sprite's transform as the board built it.
        Ours();
        for (TPaintElement* element : picture->mDrawn)
            composites.push_back(PixmanComposite(*element));
    }

    ~Frame()
    {
        for (Composite& c : composites) {
            pixman_image_unref(c.image);
            if (c.mask)
                pixman_image_unref(c.mask);
        }
        pixman_image_unref(dst);
        board.reset();
    }

    // The element's image, transformed from screen to image space, and the screen rectangle it
    // covers.
    Composite PixmanComposite(const TPaintElement& element)
    {
        const LayerSprite& sprite = *element.mCurrent;
        auto* image = static_cast<MemoryImage*>(sprite.mImage);
        const int iw = image->mWidth, ih = image->mHeight;
        std::vector<uint32_t> px(image->GetPixels(), image->GetPixels() + size_t(iw) * ih);
        stores.emplace_back();
        Composite c;
        c.image = PixmanCopy(px, iw, ih, stores.back());

        DrawTransform transform = sprite.mTransform;
        transform.UpdateMatrix();
        const Matrix3x3& m = transform.mMatrix;
        // Where the board puts the quad's centre (the picture's corner; the sample scrolls nothing at
        // time 0).
        const double ox = picture->mPictureRect.mX, oy = picture->mPictureRect.mY;
        const Rect& src = sprite.mSource;
        const double hw = src.mWidth * 0.5, hh = src.mHeight * 0.5;
        pixman_f_transform_t forward;
        pixman_f_transform_init_identity(&forward);
        // Image point -> quad point -> screen point.
        pixman_f_transform_t toQuad;
        pixman_f_transform_init_translate(&toQuad, -src.mX - hw, -src.mY - hh);
        const pixman_f_transform_t matrix = {
            {{m.m[0][0], m.m[0][1], m.m[0][2] + ox}, {m.m[1][0], m.m[1][1], m.m[1][2] + oy}, {0, 0, 1}}};
        pixman_f_transform_multiply(&forward, &matrix, &toQuad);
        pixman_f_transform_t inverse;
        pixman_f_transform_invert(&inverse, &forward);
        pixman_transform_t fixed;
        pixman_transform_from_pixman_f_transform(&fixed, &inverse);
        pixman_image_set_transform(c.image, &fixed);
        pixman_image_set_filter(c.image, PIXMAN_FILTER_NEAREST, nullptr, 0);

        pixman_f_vector_t corners[4] = {{{double(src.mX), double(src.mY), 1}},
                                        {{double(src.mX + src.mWidth), double(src.mY), 1}},
                                        {{double(src.mX), double(src.mY + src.mHeight), 1}},
                                        {{double(src.mX + src.mWidth), double(src.mY + src.mHeight), 1}}};
        double x0 = kW, y0 = kH, x1 = 0, y1 = 0;
        for (pixman_f_vector_t& v : corners) {
            pixman_f_transform_point(&forward, &v);
            x0 = std::min(x0, v.v[0]);
            y0 = std::min(y0, v.v[1]);
            x1 = std::max(x1, v.v[0]);
            y1 = std::max(y1, v.v[1]);
        }
        c.x = std::max(0, int(std::floor(x0)));
        c.y = std::max(0, int(std::floor(y0)));
        c.w = std::min(kW, int(std::ceil(x1))) - c.x;
        c.h = std::min(kH, int(std::ceil(y1))) - c.y;

        const uint32_t alpha = element.mColour >> 24;
        if (alpha != 0 && alpha != 255) {
            pixman_color_t a = {0, 0, 0, uint16_t(alpha * 257)};
            c.mask = pixman_image_create_solid_fill(&a);
        }
        return c;
    }

    void Ours()
    {
        Graphics g(&screen);
        board->DrawPicture(picture.get(), g);
    }

    void Pixman()
    {
        for (const Composite& c : composites)
            pixman_image_composite32(PIXMAN_OP_OVER, c.image, c.mask, dst, c.x, c.y, 0, 0, c.x, c.y, c.w,
                                     c.h);
    }
};

// A pixel inside each of a few elements, all under the faint dust: the back wall, the globe, the
// key's shadow at alpha 90, the window, the scroll, and a corner of the backdrop.
bool PixelsAgree(Frame& f)
{
    std::fill(f.out.begin(), f.out.end(), 0xFF000000u);
    uint32_t* bits = f.screen.GetPixels();
    std::fill(bits, bits + size_t(kW) * kH, 0xFF000000u);
    f.screen.MarkPixelsChanged();
    f.Ours();
    f.Pixman();
    const uint32_t* ours = f.screen.GetPixels();
    const Rect& r = f.picture->mPictureRect;
    // Picture coordinates from layers.ini: the back wall, the globe, the key's shadow edge, the
    // window, the scroll.
    const int probes[][2] = {
        {712 - r.mX, 560 - r.mY}, {505, 155}, {130, 510}, {660, 120}, {920, 488}, {10, 10}};
    for (const auto& p : probes) {
        const int x = r.mX + p[0], y = r.mY + p[1];
        const size_t i = size_t(y) * kW + x;
        // The faint dust over the whole picture (alpha 16) is faded by the kernel's shifts, alpha
        // (16 * 255) >> 8 and sums of two truncated shares, where pixman rounds: up to 3 darker.
        if (!Near(ours[i], f.out[i], 3)) {
            std::fprintf(stderr, "HogBoardFrame: pixel (%d, %d) ours %08X pixman %08X\n", x, y, ours[i],
                         f.out[i]);
            return false;
        }
    }
    return true;
}

const bool kRegistered =
    PavoBench::RegisterFramePair<Frame>("HogBoardFrame", &PixelsAgree, &Frame::Ours, &Frame::Pixman);

} // namespace
