// The music box during playback, drawn through QstFieldMusicBox::Draw (MusicBoxFrame/pavo): the
// cylinder scrolled by its turn and the strip scrolled by a window, each clipped to its window and
// drawn twice for the seam; the strip's two rows of keys, three of them flashing (two additive,
// one red); the 70 pins of both sections, a third of them hovered (additive glow), the melody's pins
// set with their lights, two flashing; the five overlays on top. MusicBoxFrame/pixman composites the
// same images, clips, alphas and additive passes with pixman. A few pixels are compared first.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "PixmanSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/StepTowards.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/quest/QstScene.h"

using namespace Pavo;
using PavoBench::Near;
using PavoBench::PixmanCopy;

namespace {

// Size of both targets: the MemoryImage that Ours draws into and the x8r8g8b8 buffer that Pixman
// composites into.
constexpr int kW = 1024, kH = 768;
// The field's corner on the screen; the layers below are in scene (screen) coordinates.
constexpr int kFieldX = 172, kFieldY = 89;

using Pixels = std::vector<uint32_t>;

// A painted-looking opaque board: soft bands with noise.
Pixels Board(uint32_t seed, int w, int h)
{
    // A fixed seed, so each board gets the same noise on every run and both renderers draw
    // identical pixels.
    std::mt19937 rng(seed);
    Pixels px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Kept within a byte: a negative double converted to an unsigned is undefined.
            const uint32_t v = uint32_t(
                std::clamp(90 + int(60 * std::sin(y * 0.15) + 40 * std::sin(x * 0.05)) + int(rng() % 20), 0, 255));
            // Opaque, with red v, green 3/4 v and blue v/3; for example v = 120 packs to
            // 0xFF785A28.
            px[size_t(y) * w + x] = 0xFF000000u | (v & 0xFF) << 16 | ((v * 3 / 4) & 0xFF) << 8 | ((v / 3) & 0xFF);
        }
    return px;
}

// A round of the colour, shaded toward its rim, see-through outside with a soft edge.
Pixels Round(uint32_t colour, int w, int h, bool glow)
{
    Pixels px(size_t(w) * h);
    // r is half the shorter side, so a 34 x 40 note is a circle of radius 17 centred in a taller
    // box.
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
            // Solid rounds fade over about one pixel at the rim: at d = 0.97 with r = 17, (1 -
            // 0.97) * 17 = 0.51 gives alpha 130. Glows fall linearly from 0.9 at the centre to
            // nothing at the rim.
            const double a = glow ? std::clamp(1.0 - d, 0.0, 1.0) * 0.9 : std::clamp((1.0 - d) * r, 0.0, 1.0);
            const double shade = glow ? 1.0 : 1.0 - 0.5 * d;
            // Scales one channel by shade and shifts it back into place; solid rounds darken to
            // half at the rim, glows keep the full colour.
            auto ch = [&](int s) { return uint32_t(((colour >> s) & 0xFF) * shade) << s; };
            px[size_t(y) * w + x] = uint32_t(a * 255) << 24 | ch(16) | ch(8) | ch(0);
        }
    return px;
}

// See-through with dark edges (the cylinder's shade), or a thin frame, or grooves.
Pixels Overlay(int kind, int w, int h)
{
    // Zero-filled, so any pixel a kind leaves at alpha 0 stays fully transparent.
    Pixels px(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = 0;
            if (kind == 0) {
                const double t = std::abs(y - h / 2.0) / (h / 2.0);
                // A quadratic shade that is clear on the middle row and reaches 200 at the top and
                // bottom; a quarter height from the middle, t = 0.5 gives 50.
                a = uint32_t(200 * t * t);
            } else if (kind == 1) {
                // An opaque frame 12 pixels wide.
                a = (x < 12 || y < 12 || x >= w - 12 || y >= h - 12) ? 255 : 0;
            } else {
                // Grooves 2 columns wide every 70 columns, plus 6-row bands at the top and bottom,
                // all at alpha 120.
                a = (x % 70 < 2 || y < 6 || y >= h - 6) ? 120 : 0;
            }
            px[size_t(y) * w + x] = a << 24 | 0x3A2410u;
        }
    return px;
}

// One scene layer: the name given to the box, its scene position and size, and its row-major
// pixels.
struct Layer
{
    const char* name;
    int x, y, w, h;
    Pixels px;
};

// The box as the workshop lays it out, with synthetic pictures of the same sizes.
std::vector<Layer> Layers()
{
    // The order is fixed. Frame wires layers and picks pixman sources and clips by index: 0-6
    // notes, 7 cylinder, 8 strip, 9 pin, 10 light, 13-17 overlays, 18 and 19 windows, 20 and 21
    // lever.
    std::vector<Layer> out;
    const uint32_t hues[7] = {0xC82020, 0xF08010, 0xF0E040, 0x40B848, 0x30B8C8, 0x3858E8, 0xA848D8};
    for (int n = 0; n < 7; ++n) {
        // Notes 4, 5 and 6 share the fifth slot at x = 696, each one 7 pixels higher than the
        // last.
        const int slot = std::min(n, 4);
        out.push_back({"notes", 304 + 98 * slot, 196 - 7 * n, 34, 40, Round(hues[n], 34, 40, false)});
    }
    out.push_back({"baraban/_base", 272, 280, 490, 250, Board(1, 490, 250)});
    // Two windows high, so a strip turn leaves it scrolled by one window.
    out.push_back({"baraban_small/_base_small", 272, 150, 490, 180, Board(2, 490, 180)});
    out.push_back({"buttons/button", 289, 287, 36, 36, Round(0x4A3A2A, 36, 36, false)});
    out.push_back({"_button_light", 287, 285, 40, 40, Round(0xFFD250, 40, 40, true)});
    out.push_back({"buttons/button_right", 359, 287, 36, 36, Round(0x4A3A2A, 36, 36, false)});
    out.push_back({"buttons/button_bottom", 289, 337, 36, 36, Round(0x4A3A2A, 36, 36, false)});
    out.push_back({"baraban_small/_lines2", 258, 136, 518, 118, Overlay(1, 518, 118)});
    out.push_back({"baraban/_lines", 272, 280, 490, 250, Overlay(2, 490, 250)});
    out.push_back({"_volume", 272, 280, 490, 250, Overlay(0, 490, 250)});
    out.push_back({"_kolki", 272, 250, 490, 26, Overlay(2, 490, 26)});
    out.push_back({"_volume2", 272, 150, 490, 90, Overlay(0, 490, 90)});
    // Opaque masks; on the pixman side they only supply the clip rectangles through Window(18) and
    // Window(19).
    out.push_back({"_mask_small", 272, 150, 490, 90, Pixels(size_t(490) * 90, 0xFF000000u)});
    out.push_back({"_mask_big", 272, 280, 490, 250, Pixels(size_t(490) * 250, 0xFF000000u)});
    out.push_back({"lock_button/lock_in", 776, 330, 44, 150, Board(3, 44, 150)});
    out.push_back({"lock_button/lock_ac", 776, 330, 44, 150, Board(4, 44, 150)});
    return out;
}

struct Frame
{
    // Members are constructed in declaration order, so the app exists before the scene and the
    // box.
    PavoAppBase app;
    std::unique_ptr<QstScene> scene = std::make_unique<QstScene>("bench");
    QstFieldMusicBox* box = nullptr;
    std::vector<Layer> specs = Layers();
    MemoryImage screen;
    // pixman side: each layer, and red-tinted copies of the notes and the light.
    std::vector<std::vector<uint32_t>> stores;
    std::vector<pixman_image_t*> images;
    std::vector<pixman_image_t*> redNotes;
    pixman_image_t* redLight = nullptr;
    std::vector<uint32_t> out;
    pixman_image_t* dst = nullptr;

    // Wraps the pixels in a new MemoryImage, appends the layer to the box's records and returns
    // the appended record.
    MinigameLayer* Add(const Layer& l)
    {
        MinigameLayer layer;
        layer.mLayerName = l.name;
        layer.mX = float(l.x);
        layer.mY = float(l.y);
        auto* image = new MemoryImage();
        image->SetPixels(l.px.data(), l.w, l.h, true);
        layer.mImage = image;
        box->mLayerRecords.push_back(layer);
        return &box->mLayerRecords.back();
    }

    pixman_image_t* Pixman(const Pixels& px, int w, int h)
    {
        stores.emplace_back();
        return PixmanCopy(px, w, h, stores.back());
    }

    // Keeps alpha and red and zeroes green and blue: 0xC0F08010 becomes 0xC0F00000.
    static Pixels Red(const Pixels& px)
    {
        Pixels red(px.size());
        for (size_t i = 0; i < px.size(); ++i)
            red[i] = (px[i] & 0xFFFF0000u);
        return red;
    }

    Frame()
    {
        screen.CreateBlank(kW, kH);
        box = new QstFieldMusicBox(scene.get(), &scene->mLayerSet, "musicbox");
        // Ours translates by the box's position, which puts the scene-coordinate layers where
        // pixman places them.
        box->SetBounds(kFieldX, kFieldY, 680, 530);
        std::vector<MinigameLayer*> made;
        for (const Layer& l : specs)
            made.push_back(Add(l));
        // Wired by the index order of Layers().
        for (int n = 0; n < 7; ++n)
            box->mNotes[n] = made[n];
        box->mCylinder = made[7];
        box->mStrip = made[8];
        box->mPin = made[9];
        box->mPinLight = made[10];
        box->mColumnStepSource = made[11];
        box->mRowStepSource = made[12];
        box->mOverlays = {made[13], made[14], made[15], made[16], made[17]};
        box->mStripWindow = made[18];
        box->mCylinderWindow = made[19];
        box->mLeverNormal = made[20];
        box->mLeverOver = made[21];
        box->mPlayable = true;
        box->mOpenProgress = 1.0f;
        // Runs only after every layer is attached.
        box->LayOut();
        box->SetupLever();

        // Half way through the third row of the second melody.
        box->mMelodies = {{{0, 1, 2, 3, 4}, {6, 2, 2, 5, 0}, {3, 1, 4, 1, 5}}};
        box->SetStripNotes(0, 1);
        box->SetStripNotes(1, 2);
        box->mStage = 1;
        box->mStripTurns = 1;
        box->mPlaying = true;
        box->mPlayPosition = 2;
        box->mPlayTime = 0.6f;
        // For each position p, the section 0 pin on the melody's note is set. Melody 1 is {6, 2,
        // 2, 5, 0}, so the pins are (6,0), (2,1), (2,2), (5,3) and (0,4), and the last is only
        // 0.55 in.
        for (int p = 0; p < 5; ++p) {
            MusicPin& pin = box->mSections[0][box->mMelodies[1][p]][p];
            pin.mSelected = true;
            pin.mPin = p < 4 ? 1.0f : 0.55f;
        }
        box->mSections[0][6][0].mFlash = 0.35f;
        box->mSections[0][2][1].mFlash = 0.8f;
        // A wrong pin, which pixman flashes with the red light instead of an additive one.
        box->mSections[0][5][3].mRight = false;
        box->mSections[0][5][3].mFlash = 0.5f;
        // (n + p) % 3 == 0 holds for 12 of each section's 35 pins, 24 in all; pin (0,3), a probe
        // below, is one of them.
        for (int s = 0; s < 2; ++s)
            for (int n = 0; n < 7; ++n)
                for (int p = 0; p < 5; ++p)
                    if ((n + p) % 3 == 0)
                        box->mSections[s][n][p].mHoverGlow = 0.6f;
        box->mStrips[0][0].mFlash = 0.3f;
        box->mStrips[0][1].mFlash = 0.6f;
        box->mStrips[0][2].mFlash = 0.45f;
        box->mStrips[0][2].mRight = false;

        // The images take the same indices as specs; the red copies exist only for the notes and
        // the light.
        for (const Layer& l : specs)
            images.push_back(Pixman(l.px, l.w, l.h));
        for (int n = 0; n < 7; ++n)
            redNotes.push_back(Pixman(Red(specs[n].px), specs[n].w, specs[n].h));
        redLight = Pixman(Red(specs[10].px), specs[10].w, specs[10].h);
        out.resize(size_t(kW) * kH);
        // Stride is kW * 4 bytes, one 32-bit pixel per column.
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    }

    // The body runs before members are destroyed, so stores still hold the pixels while the images
    // are unreferenced.
    ~Frame()
    {
        for (auto* i : images)
            pixman_image_unref(i);
        for (auto* i : redNotes)
            pixman_image_unref(i);
        pixman_image_unref(redLight);
        pixman_image_unref(dst);
        delete box;
    }

    void Ours()
    {
        Graphics g(&screen);
        g.mTransX = float(box->mX);
        g.mTransY = float(box->mY);
        box->Draw(g);
    }

    // ---- pixman ----
    struct Box
    {
        // A half-open rectangle: x2 and y2 are excluded.
        int x1, y1, x2, y2;
    };

    // The whole picture at (x, y) on the screen, cut to the clip, through a mask alpha (255: none).
    void Put(pixman_op_t op, pixman_image_t* src, int w, int h, int x, int y, const Box& clip, int alpha = 255)
    {
        // Intersects the picture with the clip. A picture at x = 250 and 100 wide, clipped from
        // 272, starts at source column 22.
        const int x0 = std::max(x, clip.x1), y0 = std::max(y, clip.y1);
        const int x1 = std::min(x + w, clip.x2), y1 = std::min(y + h, clip.y2);
        if (x1 <= x0 || y1 <= y0 || alpha <= 0)
            return;
        pixman_image_t* mask = nullptr;
        if (alpha < 255) {
            // alpha * 257 widens 8 bits to pixman's 16 (255 * 257 = 65535); the solid mask scales
            // the whole source.
            pixman_color_t c = {0, 0, 0, uint16_t(alpha * 257)};
            mask = pixman_image_create_solid_fill(&c);
        }
        pixman_image_composite32(op, src, mask, dst, x0 - x, y0 - y, 0, 0, x0, y0, x1 - x0, y1 - y0);
        if (mask)
            pixman_image_unref(mask);
    }

    // Truncates, so 0.18 gives int(45.9) = 45.
    static int Alpha(float f) { return std::clamp(int(f * 255.0f), 0, 255); }
    // 0 at flash 0 and 1, peak 1 at 0.5; flash 0.35 gives (1 - cos 0.7π) / 2 ≈ 0.79.
    static float Pulse(float flash) { return (1.0f - std::cos(TWO_PI_F * flash)) / 2.0f; }

    // A layer's own rectangle, used as a clip.
    Box Window(int index) const
    {
        const Layer& l = specs[index];
        return {l.x, l.y, l.x + l.w, l.y + l.h};
    }

    void Pixman()
    {
        const Box all{0, 0, kW, kH};
        const int turn = box->CylinderTurn();
        const Layer& cyl = specs[7];
        for (int k = 0; k < 2; ++k)
            Put(PIXMAN_OP_OVER, images[7], cyl.w, cyl.h, cyl.x, cyl.y + turn - k * cyl.h, Window(7));
        // The strip: one window down (turns 1, image two windows high).
        const Layer& strip = specs[8];
        const int window = specs[18].h;
        // With window 90 and strip at y = 150, the first copy starts at y = 240, the clip's
        // excluded bottom, and draws nothing. The second starts at 60, so the window shows rows
        // 90-179, the image's lower half.
        for (int k = 0; k < 2; ++k)
            Put(PIXMAN_OP_OVER, images[8], strip.w, strip.h, strip.x, strip.y + window - k * strip.h, Window(18));
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 5; ++i) {
                const MusicKey& key = box->mStrips[s][i];
                const int n = NoteIndex(key.mNote);
                const Layer& note = specs[n];
                const Layer& slot = specs[i];
                // Centres the note in slot i's column; a 34-wide note in the first slot lands at x
                // = 304.
                const int x = slot.x + slot.w / 2 - note.w / 2;
                // Keys scroll with the turn progress; section 1 sits one window above section 0.
                const int y = note.y + int(window * box->mTurnProgress) - (s ? window : 0);
                Put(PIXMAN_OP_OVER, images[n], note.w, note.h, x, y, Window(18));
                // Keys that are not flashing get only their plain note.
                if (key.mFlash == 0)
                    continue;
                const int a = Alpha(Pulse(key.mFlash) * 0.3f);
                // A right key brightens by adding its own note; a wrong one lays the red copy over
                // it.
                if (key.mRight)
                    Put(PIXMAN_OP_ADD, images[n], note.w, note.h, x, y, Window(18), a);
                else
                    Put(PIXMAN_OP_OVER, redNotes[n], note.w, note.h, x, y, Window(18), a);
            }
        const Layer& pin = specs[9];
        const Layer& light = specs[10];
        const int big = specs[19].h;
        for (int s = 0; s < 2; ++s)
            for (const auto& column : box->mSections[s])
                for (const MusicPin& p : column) {
                    // Pins follow the cylinder turn; section 1 is one big window higher, so it
                    // scrolls in from above.
                    const int cy = p.mY + turn - (s ? big : 0);
                    const int px = p.mX - pin.w / 2, py = cy - pin.h / 2;
                    Put(PIXMAN_OP_OVER, images[9], pin.w, pin.h, px, py, Window(19));
                    if (p.mHoverGlow != 0)
                        Put(PIXMAN_OP_ADD, images[9], pin.w, pin.h, px, py, Window(19), Alpha(p.mHoverGlow * 0.3f));
                    // Unset pins get no light.
                    if (p.mPin == 0)
                        continue;
                    const int lx = p.mX - light.w / 2, ly = cy - light.h / 2;
                    // The light's strength follows how far the pin is in: 0.55 gives alpha 140.
                    Put(PIXMAN_OP_OVER, images[10], light.w, light.h, lx, ly, Window(19), Alpha(p.mPin));
                    // Pin (2,1) with flash 0.8: Pulse ≈ 0.345, times 0.6 times 1.0 ≈ 0.207, alpha
                    // 52. Flash 0 gives 0 and is skipped.
                    const float a = Pulse(p.mFlash) * 0.6f * p.mPin;
                    if (a == 0)
                        continue;
                    if (p.mRight)
                        Put(PIXMAN_OP_ADD, images[10], light.w, light.h, lx, ly, Window(19), Alpha(a));
                    else
                        Put(PIXMAN_OP_OVER, redLight, light.w, light.h, lx, ly, Window(19), Alpha(a));
                }
        // The overlays go on last and are clipped only to the screen.
        for (int o = 13; o <= 17; ++o)
            Put(PIXMAN_OP_OVER, images[o], specs[o].w, specs[o].h, specs[o].x, specs[o].y, all);
    }

    // Finds which note layer a key shows by comparing pointers; an unknown layer falls back to
    // note 0.
    int NoteIndex(const MinigameLayer* layer) const
    {
        for (int n = 0; n < 7; ++n)
            if (box->mNotes[n] == layer)
                return n;
        return 0;
    }
};

bool PixelsAgree(Frame& f)
{
    // Both screens opaque black first.
    std::fill(f.out.begin(), f.out.end(), 0xFF000000u);
    uint32_t* bits = f.screen.GetPixels();
    std::fill(bits, bits + kW * kH, 0xFF000000u);
    // Marks the screen changed after its pixels were written directly.
    f.screen.MarkPixelsChanged();
    f.Ours();
    f.Pixman();
    const uint32_t* ours = f.screen.GetPixels();
    struct Probe
    {
        int x, y;
    };
    // Cylinder between pins, a hovered pin, a set pin's light, a flashing (right and wrong) light,
    // the scrolled strip, a flashing key, the shade and the frame overlays.
    const int turn = f.box->CylinderTurn();
    const MusicPin& set = f.box->mSections[0][2][1];
    const MusicPin& wrong = f.box->mSections[0][5][3];
    const MusicPin& hovered = f.box->mSections[0][0][3];
    const Probe probes[] = {{340, 300 + turn},
                            {hovered.mX, hovered.mY + turn},
                            {set.mX + 12, set.mY + turn},
                            {wrong.mX - 10, wrong.mY + turn + 4},
                            {600, 165},
                            {321, 218},
                            {419, 200},
                            {500, 285},
                            {264, 140},
                            {700, 520}};
    // Stops at the first probe that Near rejects at tolerance 4 and prints both values.
    for (const Probe& p : probes) {
        const uint32_t a = ours[size_t(p.y) * kW + p.x], b = f.out[size_t(p.y) * kW + p.x];
        if (!Near(a, b, 4)) {
            std::fprintf(stderr, "MusicBoxFrame: pixel (%d, %d) ours %08X pixman %08X\n", p.x, p.y, a, b);
            return false;
        }
    }
    return true;
}

// Registers the pair under one name, with PixelsAgree as its check; it runs during static
// initialisation.
const bool kRegistered =
    PavoBench::RegisterFramePair<Frame>("MusicBoxFrame", &PixelsAgree, &Frame::Ours, &Frame::Pixman);

} // namespace

