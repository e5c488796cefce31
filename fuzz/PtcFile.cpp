// fuzz-libs: pavo_magic PNG::PNG
// The particle library over an arbitrary ".ptc" file: open, walk every folder, load every emitter,
// advance, lock every type and read every particle and texture, close.
#include "platform/magic/Magic.h"
#include "platform/magic/MagicCounters.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

volatile uint32_t gSink;

constexpr size_t kEmittersRun = 16;

// A folder of this process's own holding the input as "in.ptc" and a 4-cell "glints.png" beside it,
// so files that name that texture (as the sample content does) open.
std::string& Folder()
{
    static std::string folder;
    return folder;
}

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

bool WriteInput(const uint8_t* data, size_t size)
{
    if (Folder().empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-fuzz-ptc-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return false;
        Folder() = pattern;
        std::atexit(RemoveFolder);
        std::vector<uint32_t> cells(64 * 16);
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<uint32_t>((i * 37) & 0xFF) << 24 | 0xFFFFFFu;
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = 64;
        image.height = 16;
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_write_to_file(&image, (Folder() + "/glints.png").c_str(), 0, cells.data(), 0, nullptr))
            return false;
    }
    std::FILE* f = std::fopen((Folder() + "/in.ptc").c_str(), "wb");
    if (!f)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

void ReadTypes(HM_EMITTER e)
{
    for (int type = 0; type < Magic_GetParticlesTypeCount(e); ++type) {
        Magic_LockParticlesType(e, type);
        for (int i = 0; i < Magic_GetTextureCount(); ++i) {
            const MAGIC_TEXTURE* t = Magic_GetTexture(i);
            const uint8_t* px = t->data + MAGIC_TEXTURE_HEADER_BYTES;
            const size_t bytes = static_cast<size_t>(t->frameWidth) * static_cast<size_t>(t->frameHeight) * 4;
            gSink = gSink + px[0] + px[bytes - 1] + static_cast<uint32_t>(t->identity);
        }
        Magic_SetTextureID(Magic_GetTextureID() + 1);
        while (MAGIC_PARTICLE* p = Magic_GetNextParticle()) {
            gSink = gSink + p->color + static_cast<uint32_t>(p->texture);
            Magic_MoveParticle(1, -1);
        }
        Magic_IsIntensive();
        Magic_UnlockParticlesType();
    }
}

void Walk(HM_FILE file, std::vector<HM_EMITTER>& emitters, int depth)
{
    std::vector<std::pair<std::string, bool>> entries;
    MAGIC_FIND_DATA info;
    for (const char* name = Magic_FindFirst(file, &info, MAGIC_FIND_ALL); name; name = Magic_FindNext(file, &info))
        entries.emplace_back(name, (info.type & MAGIC_FIND_EMITTER) != 0);
    for (const auto& [name, isEmitter] : entries) {
        if (isEmitter) {
            HM_EMITTER e = 0;
            if (Magic_LoadEmitter(file, name.c_str(), &e) == MAGIC_SUCCESS)
                emitters.push_back(e);
        } else if (depth < 16) {
            Magic_SetCurrentFolder(file, name.c_str());
            Walk(file, emitters, depth + 1);
            Magic_SetCurrentFolder(file, "..");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteInput(data, size))
        return 0;
    HM_FILE file = 0;
    if (Magic_OpenFile((Folder() + "/in.ptc").c_str(), &file) != MAGIC_SUCCESS)
        return 0;
    std::vector<HM_EMITTER> emitters;
    Walk(file, emitters, 0);
    // The library bounds each call; the first few emitters run every path, so more emitters
    // would only add time (a file may hold 4096), and every input stays well within the timeout.
    if (emitters.size() > kEmittersRun)
        emitters.resize(kEmittersRun);
    for (HM_EMITTER e : emitters) {
        HM_EMITTER copy = 0;
        Magic_DuplicateEmitter(e, &copy);
        Magic_SetLoopMode(copy, MAGIC_LOOP);
        for (int i = 0; i < 5; ++i) {
            Magic_Update(e, Magic_IsInterpolationMode(e) ? 30.0 : Magic_GetUpdateTime(e));
            Magic_Update(copy, 1e7);
        }
        ReadTypes(e);
        ReadTypes(copy);
        Magic_SetInterrupt(e, true);
        Magic_Update(e, 100);
        Magic_SetPosition(copy, 0);
        Magic_UnloadEmitter(copy);
    }
    Magic_CloseFile(file);
    if (MagicEmitterCount() != 0 || MagicLiveParticleTotal() != 0)
        __builtin_trap(); // closing a file frees everything it made
    return 0;
}
