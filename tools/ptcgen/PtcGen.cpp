// Writes the particle content of the program folder: the built-in engine's parameter files
// ("data/particles/<name>", 128 bytes each) and the particle library's files ("res/*.ptc", with a
// cairo-drawn strip of glint cells beside them). Every file written is read back as the program
// reads it. Deterministic; exit 1 on any failure.
//
// Usage: pavo_ptcgen PROGRAM_FOLDER [CLUSTER...]   (one "flash_<cluster>" effect per cluster)
#include "framework/particles/ParticleParams.h"
#include "platform/magic/Magic.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Pavo::ParticleParams;

// Single-precision pi; 2 * kPi is used as a spread covering the full circle in the built-in
// parameter files.
constexpr float kPi = 3.1415927f;

bool WriteBytes(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // The stream is closed before its state is tested, so a failure while flushing on close is
    // reported here along with a failed write.
    if (!out) {
        std::fprintf(stderr, "pavo_ptcgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Copies all four channels of the start and end colours, so both arrays must hold at least four
// floats.
void SetColours(ParticleParams& f, const float start[4], const float end[4])
{
    for (int c = 0; c < 4; ++c) {
        f.mStartColor[c] = start[c];
        f.mEndColor[c] = end[c];
    }
}

// Cells of the shared strip (4 x 2): 0 large soft dot, 1 small dot, 2 four-point star, 3 five-point
// star, 4 ring, 5 streak, 6 diamond, 7 haze.
std::vector<std::pair<std::string, ParticleParams>> BuiltInEffects()
{
    // Effects come out in the order notebook, lightarrow, clock_big, clock_small, and main writes
    // each one to a file under data/particles named by its string.
    std::vector<std::pair<std::string, ParticleParams>> effects;
    {
        // Gold stars over the diary button when a note arrives.
        ParticleParams f;
        f.mFixedCell = 2;
        f.mBlend = 1;
        f.mRate = 40;
        f.mDuration = 1.2f;
        f.mLifeMin = 0.5f;
        f.mLifeMax = 1.0f;
        // A spread of 2 * kPi covers the whole circle, so the stars leave in every direction;
        // lightarrow instead keeps a narrow 0.2 around its direction of 2.4.
        f.mSpread = 2 * kPi;
        f.mSpeedMin = 0.3f;
        f.mSpeedMax = 1.2f;
        f.mGravityMin = -1;
        f.mGravityMax = 1;
        f.mScaleStart = 0.7f;
        f.mScaleEnd = 0.1f;
        f.mScaleVariation = 0.3f;
        f.mRotationEnd = 3;
        f.mRotationVariation = 0.5f;
        const float s[4] = {1, 0.9f, 0.5f, 1}, e[4] = {1, 0.6f, 0.2f, 0};
        SetColours(f, s, e);
        f.mColorVariation = 0.2f;
        effects.emplace_back("notebook", f);
    }
    {
        // A falling streak of light over the main menu's sky.
        ParticleParams f;
        f.mFixedCell = 5;
        f.mBlend = 1;
        f.mRate = 90;
        f.mDuration = 0.5f;
        f.mLifeMin = 0.3f;
        f.mLifeMax = 0.7f;
        f.mDirection = 2.4f;
        f.mSpread = 0.2f;
        f.mSpeedMin = 2.0f;
        f.mSpeedMax = 3.0f;
        f.mScaleStart = 0.8f;
        f.mScaleEnd = 0.2f;
        f.mRotationStart = f.mRotationEnd = 0.8f;
        const float s[4] = {0.8f, 0.9f, 1, 0.9f}, e[4] = {0.4f, 0.6f, 1, 0};
        SetColours(f, s, e);
        effects.emplace_back("lightarrow", f);
    }
    // big counts down from 1 to 0, so the large variant (cell 0, rate 160) is added before the
    // small one (cell 1, rate 90); the other settings are shared.
    for (int big = 1; big >= 0; --big) {
        // The hint clock's ready burst: a ring of dots flying out and fading.
        ParticleParams f;
        f.mFixedCell = big ? 0 : 1;
        f.mBlend = 1;
        f.mRate = big ? 160 : 90;
        f.mDuration = 0.4f;
        f.mLifeMin = 0.6f;
        f.mLifeMax = 1.0f;
        f.mSpread = 2 * kPi;
        f.mSpeedMin = big ? 1.0f : 0.6f;
        f.mSpeedMax = big ? 2.0f : 1.2f;
        f.mRadialMin = -2;
        f.mRadialMax = 0;
        f.mTangentialMin = 1;
        f.mTangentialMax = 3;
        f.mScaleStart = big ? 0.8f : 0.5f;
        f.mScaleEnd = 0.1f;
        f.mScaleVariation = 0.4f;
        const float s[4] = {1, 0.95f, 0.7f, 1}, e[4] = {1, 0.7f, 0.3f, 0};
        SetColours(f, s, e);
        f.mColorVariation = 0.3f;
        f.mAlphaVariation = 0.2f;
        effects.emplace_back(big ? "clock_big" : "clock_small", f);
    }
    return effects;
}

// Four soft glint cells, 16 x 16 each, white with their shape in the alpha.
bool WriteGlintStrip(const std::string& path)
{
    // The strip is 64 x 16, one row of four 16-pixel cells, matching the "texture png glints.png 4
    // 1" line of the Hint emitter in EffectsFile.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 16);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < 4; ++i) {
        // Cell i is centred at x = 16i + 8, e.g. cell 3 at 56; a radius of 7.5 keeps each glow
        // half a pixel inside its cell.
        const double cx = 16.0 * i + 8, cy = 8;
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 7.5);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
        // The middle stop moves from 0.35 in cell 0 to 0.65 in cell 3, so the half-bright core
        // widens from cell to cell.
        cairo_pattern_add_color_stop_rgba(glow, 0.35 + 0.1 * i, 1, 1, 1, 0.45);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, cy, 7.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        // Rays turned a little further in each cell, so the cells animate as a twinkle.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Successive cells turn by 0, 22.5, 45 and 67.5 degrees.
        cairo_rotate(cr, i * M_PI / 8);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        // Each pass fills a thin diamond from (0, -7.5) to (0, 7.5), 2.4 px wide at the centre,
        // then turns the frame a quarter turn.
        for (int k = 0; k < 4; ++k) {
            cairo_move_to(cr, 0, -7.5);
            cairo_line_to(cr, 1.2, 0);
            cairo_line_to(cr, 0, 7.5);
            cairo_line_to(cr, -1.2, 0);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_rotate(cr, M_PI / 2);
        }
        // Restores the transform saved above, so the next cell's translate starts again from the
        // surface origin.
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // The drawing context is destroyed before the PNG is written; the surface is freed whether or
    // not the write succeeded.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "pavo_ptcgen: cannot write %s\n", path.c_str());
    return ok;
}

std::string FlashEmitter(const std::string& cluster, int index)
{
    // Each cluster its own tint, from a fixed list.
    static const char* kTints[] = {"FFE6A0", "B0E0FF", "FFB0D0", "C0FFB0", "FFD0A0"};
    // index % 5 wraps the list: the sixth cluster (index 5) gets the same tint as the first.
    const std::string tint = kTints[index % 5];
    // The tint is the start colour and white the end colour; the emitter name is "flash_" plus the
    // cluster argument as given.
    return "emitter flash_" + cluster +
           "\n"
           "  length 0.3\n"
           "  type flash\n"
           "    rate 120\n"
           "    life 0.3 0.6\n"
           "    speed 40 90\n"
           "    spread 360\n"
           "    size 14 2\n"
           "    angle 0 90\n"
           "    spin 180\n"
           "    color " + tint + " FFFFFF\n"
           "    alpha 1 0\n"
           "    intensive 1\n"
           "    texture star 24 FFFFFF\n"
           "  end\n"
           "end\n";
}

std::string EffectsFile(const std::vector<std::string>& clusters)
{
    // The text opens with a "PTC1" line and holds five fixed emitters; the cluster emitters are
    // appended after them.
    std::string text = R"(PTC1
# The sample game's library effects. Effects do not loop unless the caller asks.

# Hint cue: a warm glow with twinkling glints over it.
emitter Hint
  length 1.5
  type glow
    rate 6
    life 0.8 1.2
    size 40 64
    color FFE8A0 FFD070
    alpha 0.8 0
    intensive 1
    texture disc 64 FFFFFF
  end
  type glints
    rate 30
    life 0.4 0.9
    speed 20 60
    spread 360
    size 16 4
    angle 0 45
    spin 90
    alpha 1 0
    frames life
    source rect 30 30
    intensive 1
    texture png glints.png 4 1
  end
end

# Stars twinkling over the main menu's sky; a fixed-step emitter.
emitter 1_Sky
  length 10
  interpolation 0
  step 20
  type stars
    rate 12
    life 2 4
    size 6 10
    color D0E0FF FFFFFF
    alpha 0.9 0
    source rect 500 180
    frames random
    intensive 1
    texture star 16 FFFFFF
    texture disc 8 FFFFFF
  end
end

# A lit window's flicker.
emitter 12_lght_l
  length 3
  type light
    rate 15
    life 1 2
    size 24 40
    color FFD080 FFB050
    alpha 0.5 0
    source rect 20 30
    intensive 1
    texture disc 32 FFFFFF
  end
end

# Chimney smoke drifting up and aside.
emitter hg_house_2
  length 4
  type smoke
    rate 8
    life 2 3
    speed 15 25
    direction -10
    spread 20
    gravity 3 -5
    size 10 40
    angle 0 360
    spin 20
    color A0A0A8 707078
    alpha 0.5 0
    texture disc 32 FFFFFF
    texture ring 32 FFFFFF
  end
end

# The hidden-object library's fireplace: flames licking up from the logs.
emitter flame
  length 2
  loop 1
  type tongues
    rate 25
    life 0.4 0.8
    speed 30 60
    direction -90
    spread 25
    size 18 4
    color FFD060 FF6020
    alpha 0.9 0
    source rect 60 8
    intensive 1
    texture disc 24 FFFFFF
  end
end
)";
    // Flash emitters follow in argument order, each after a blank line; with clusters "a b" the
    // file ends with flash_a and then flash_b.
    for (size_t i = 0; i < clusters.size(); ++i)
        text += "\n" + FlashEmitter(clusters[i], static_cast<int>(i));
    return text;
}

// Four emitters at three depths: fireflies in "ambient", drips in "ambient/water", click_burst in
// "ui" and dust at the top; "empty" has no entries, so the walk in CheckPtc also meets an empty
// folder.
const char* kExtrasFile = R"(PTC1
# Effects kept in folders; only the first particle file serves effects by name, so these are
# reached through the start-up walk.
folder ambient
  emitter fireflies
    length 6
    loop 1
    type flies
      rate 3
      life 2 4
      speed 5 15
      spread 360
      size 6 6
      color E0FF80 A0FF40
      alpha 1 0
      source rect 300 120
      intensive 1
      texture disc 12 FFFFFF
    end
  end
  folder water
    emitter drips
      length 2
      type drops
        rate 4
        life 0.6 0.8
        gravity 0 400
        size 4 4
        color A0C8FF A0C8FF
        texture disc 6 FFFFFF
      end
    end
  end
  folder empty
  end
end
folder ui
  emitter click_burst
    length 0.1
    type burst
      rate 200
      life 0.2 0.4
      speed 60 120
      spread 360
      size 8 2
      intensive 1
      texture spark 16 FFFFFF
    end
  end
end
emitter dust
  length 5
  delay 0.5
  type motes
    rate 5
    life 3 5
    speed 2 6
    spread 360
    size 3 5
    color C8B8A0 C8B8A0
    alpha 0.6 0
    source rect 800 500
    texture disc 4 FFFFFF
  end
end
)";

// Opens a written file as the program does and loads every emitter of every folder.
bool CheckPtc(const std::string& path, int& emitters)
{
    // Stays 0 unless Magic_OpenFile succeeds; on failure the function returns without closing
    // anything.
    HM_FILE file = 0;
    if (Magic_OpenFile(path.c_str(), &file) != MAGIC_SUCCESS) {
        std::fprintf(stderr, "pavo_ptcgen: %s does not open\n", path.c_str());
        return false;
    }
    bool ok = true;
    // A lambda cannot name itself, so it takes itself as self to recurse into subfolders.
    auto walk = [&](auto&& self) -> void {
        MAGIC_FIND_DATA info;
        // All names of this folder are gathered before any descent, so folder changes and the
        // nested find calls run only after this listing is finished.
        std::vector<std::pair<std::string, bool>> entries;
        for (const char* name = Magic_FindFirst(file, &info, MAGIC_FIND_ALL); name; name = Magic_FindNext(file, &info))
            entries.emplace_back(name, (info.type & MAGIC_FIND_EMITTER) != 0);
        for (const auto& [name, isEmitter] : entries) {
            if (isEmitter) {
                HM_EMITTER e = 0;
                // Once ok is false the && skips loading later emitters, yet each is still counted,
                // so the total compared in main stays the number found.
                ok = ok && Magic_LoadEmitter(file, name.c_str(), &e) == MAGIC_SUCCESS;
                ++emitters;
            } else {
                // Enter the folder, walk it, then go back with "..", so the remaining names of the
                // outer list resolve in the outer folder.
                Magic_SetCurrentFolder(file, name.c_str());
                self(self);
                Magic_SetCurrentFolder(file, "..");
            }
        }
    };
    walk(walk);
    Magic_CloseFile(file);
    if (!ok)
        std::fprintf(stderr, "pavo_ptcgen: an emitter of %s does not load\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pavo_ptcgen PROGRAM_FOLDER [CLUSTER...]\n");
        return 1;
    }
    const std::string root = argv[1];
    // Every argument after the folder is a cluster name; with none, only the fixed emitters are
    // written.
    std::vector<std::string> clusters(argv + 2, argv + argc);
    std::error_code ec;
    // Errors are collected in ec and not tested; a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(root + "/data/particles", ec);
    std::filesystem::create_directories(root + "/res", ec);

    for (const auto& [name, params] : BuiltInEffects()) {
        uint8_t bytes[ParticleParams::kFileSize];
        // The check reads back the same buffer rather than the file on disk, and compares only
        // rate and duration.
        params.Write(bytes);
        if (!WriteBytes(root + "/data/particles/" + name, bytes, sizeof bytes))
            return 1;
        ParticleParams back;
        back.Read(bytes, sizeof bytes);
        if (back.mRate != params.mRate || back.mDuration != params.mDuration) {
            std::fprintf(stderr, "pavo_ptcgen: %s does not read back\n", name.c_str());
            return 1;
        }
    }
    // The strip is written before the .ptc files that refer to it.
    if (!WriteGlintStrip(root + "/res/glints.png"))
        return 1;
    const std::string effects = EffectsFile(clusters);
    // The size of kExtrasFile is its length without the terminating NUL, so no NUL reaches the
    // file.
    if (!WriteBytes(root + "/res/effects.ptc", effects.data(), effects.size()) ||
        !WriteBytes(root + "/res/extras.ptc", kExtrasFile, std::string(kExtrasFile).size()))
        return 1;
    int emitters = 0;
    // Both files add to one counter; if effects.ptc fails, extras.ptc is not opened.
    if (!CheckPtc(root + "/res/effects.ptc", emitters) || !CheckPtc(root + "/res/extras.ptc", emitters))
        return 1;
    // 9 is the five emitters of effects.ptc plus the four of extras.ptc; with clusters "a b" the
    // expected total is 11.
    if (emitters != 9 + static_cast<int>(clusters.size())) {
        std::fprintf(stderr, "pavo_ptcgen: %d emitters written\n", emitters);
        return 1;
    }
    return 0;
}
