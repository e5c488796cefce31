// fuzz-libs: lanternmoor_game pavo_fuzz_support
// A hidden-object hunt restored from damaged profile values: the input, split at lines "===",
// gives the "CurrList" and "Notepad" values of a saved hunt and the usage lines ("hex=count") of
// a real profile over a fixture picture. The hunt is loaded, chosen afresh, asked for a hint row,
// laid out and its find list drawn into a small image.
#include "src/Lang.h"
#include "src/Profiles.h"
#include "fuzz/support/FuzzGameIni.h"
#include "fuzz/support/FuzzScratch.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Process.h"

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

// Ten pixels a character, twenty a line; draws nothing (the layout and strike maths still run).
class FixedFont : public Font
{
public:
    FixedFont()
    {
        mHeight = 20;
        mAscent = 16;
        mLoaded = true;
    }
    Font* Clone() const override { return new FixedFont(*this); }
    int32_t WideTextWidth(const std::wstring& text, float, float, int32_t) override
    {
        return static_cast<int32_t>(text.size()) * 10;
    }
    RectF MeasureWideText(const std::wstring&, float, float, float, float, int32_t, int32_t, int32_t) override
    {
        return RectF();
    }
    void DrawWideText(Graphics*, int32_t, int32_t, const std::wstring&, const Color&, const Rect&, float, float,
                      int32_t, int32_t, int32_t) override
    {
    }
};

std::string Utf16(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

struct Fixture
{
    FuzzSupport::ScratchFolder folder{"pavo-fuzz-hogstate-"};
    FixedFont font{};
    MemoryImage line{};
};

// A picture of six objects (two sharing a name, one with two names), its texts, the find list's
// settings and a profile "Fuzz", made once in a scratch folder that becomes the current folder.
Fixture& Setup()
{
    static Fixture fixture;
    static const bool made = [] {
        const fs::path& d = fixture.folder.path;
        fs::create_directories(d / "data" / "hog" / "fx");
        fs::create_directories(d / "res");
        fs::create_directories(d / "user" / "profiles");
        ::setenv("PAVO_HEADLESS", "1", 1);
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        if (::chdir(d.c_str()) != 0)
            return false;
        std::ofstream(d / "data" / "hog" / "fx" / "layers.ini", std::ios::binary)
            << "[fx]\r\nback=0 0 0 0 0 255 0\r\ntrash/key1=10 10 0 0 0 255 1\r\ntrash/key2=40 10 0 0 0 255 2\r\n"
               "trash/ring=70 10 0 0 0 255 1\r\ntrash/band=100 10 0 0 0 255 1\r\ntrash/cup=130 10 0 0 0 255 3\r\n"
               "trash/lamp=160 10 0 0 0 255 1\r\n";
        std::ofstream(d / "data" / "hog" / "fx" / "pic.ini", std::ios::binary)
            << "[fx]\r\ntrash/key1 = key,1.00,0,1.00\r\ntrash/key2 = key,1.00,0,1.00\r\n"
               "trash/ring = ring/band,1.00,0,1.00\r\ntrash/band = band,1.00,0,1.00\r\n"
               "trash/cup = cup,1.00,0,1.00\r\ntrash/lamp = lamp,1.00,0,1.00\r\n";
        std::ofstream(d / "res" / "lang.ini", std::ios::binary)
            << Utf16(L"[Keys]\r\nkey=key||s|s|m\r\nring=ring\r\nband=band\r\ncup=cup|a|b|c|w\r\nlamp=lamp\r\n"
                     L"Num_0=zero\r\nNum_1=one\r\nNum_2=t|M|W|O|N\r\nNum_3=three\r\n"
                     L"[Interface]\r\nNotepadTitle=Find\r\n");
        std::ofstream(d / "res" / "game.ini", std::ios::binary)
            << "[Game]\r\nItemsInHog=3\r\nNotepad=ff102030,ffc00000\r\nNotepadPosition=10,10,200,100\r\n"
               "NotepadLines=3,20\r\nNotepadItemsInCol=2\r\nHintNoRandomRecord=0\r\n";
        FuzzSupport::LoadGameIni("res\\game.ini");
        TNotepad::ReloadSettings();
        Lang::Instance()->Reload();
        const std::string user = (d / "user").string();
        Profiles::SetPerUserFolder(std::wstring(user.begin(), user.end()));
        Profiles* profiles = Profiles::Instance();
        profiles->PreloadProfiles();
        profiles->CreateProfile(L"Fuzz");
        profiles->SelectProfile(L"Fuzz");
        return true;
    }();
    if (!made)
        std::abort();
    return fixture;
}

// A profile value is one line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& fixture = Setup();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t at = i < 2 ? bytes.find("\n===\n", from) : std::string::npos;
        parts[i] = bytes.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos)
            break;
        from = at + 5;
    }

    Profiles* profiles = Profiles::Instance();
    profiles->RemoveSection("lvl_fx");
    profiles->RemoveSection("ispy_fx_used");
    profiles->SetValue("lvl_fx", "CurrList", OneLine(parts[0]));
    profiles->SetValue("lvl_fx", "Notepad", OneLine(parts[1]));
    size_t start = 0;
    while (start < parts[2].size()) {
        size_t end = parts[2].find('\n', start);
        if (end == std::string::npos)
            end = parts[2].size();
        const std::string line = parts[2].substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0)
            profiles->SetValue("ispy_fx_used", OneLine(line.substr(0, eq)), OneLine(line.substr(eq + 1)));
        start = end + 1;
    }

    Font* savedFont = FONT_CORBEL;
    Image* savedLine = IMAGE_LINE;
    FONT_CORBEL = &fixture.font;
    if (fixture.line.GetWidth() == 0)
        fixture.line.CreateBlank(8, 4);
    IMAGE_LINE = &fixture.line;
    {
        TPicture picture("fx", nullptr, false);
        PendingFrameImages().clear();
        // The fixture itself must load, or nothing below is exercised.
        if (picture.mObjects.size() != 6)
            std::abort();
        picture.mObjectCount = 3;
        for (int round = 0; round < 2; ++round) {
            picture.LoadState("lvl");
            picture.mNotepad.ChooseHintRecord();
            picture.mNotepad.Layout();
            MemoryImage target;
            target.CreateBlank(64, 48);
            Graphics g(&target);
            picture.mNotepad.Draw(g);
            picture.Reset();
            picture.SaveState("lvl");
        }
    }
    // Strikes and fades started by the draw run out with no row left to tell.
    for (int step = 0; step < 3; ++step)
        Process::UpdateAll(1.0f);
    FONT_CORBEL = savedFont;
    IMAGE_LINE = savedLine;
    return 0;
}
