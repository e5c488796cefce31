// The demo compiler: a readable script, one command a line, compiled into a demo file through
// the program's own writer, and a demo file dumped back into the same script form.
//
//   pavo_democ compile <script> <file.dmo> [<game folder>]
//   pavo_democ dump <file.dmo>            (the script on standard output)
//   pavo_democ ends <file.dmo>            (where each part of the file ends, below)
//
// Script lines ('#' starts a comment):
//   version <n>          seed <n>          product <text>       total <update count>
//   marker <update count> <name>
//   <update count> <command> [values]
// Commands and their values (numbers decimal, byte strings hex, "-" for none):
//   mouse-move dx dy     mouse-button down|up code     mouse-to x y
//   activate 0|1         minimize 0|1      key-down vk   key-up vk
//   char code [narrow]   wheel steps       display windowed refresh
//   registry-read 0 | registry-read 1 type bytes       registry-write 0|1     data bytes
//   close  mouse-enter  mouse-leave  loading-done  long-<id>  (no values)
// Clicks by layer name, so a script survives repainted art (the game folder, default the current
// directory, holds the layouts; <folder> is relative to it, e.g. "data/gui/main_menu"):
//   <update count> point <folder> <layer> [dx dy]   mouse-to the layer's centre (plus dx, dy)
//   <update count> click <folder> <layer> [dx dy]   the same, then the left button down and up
// The layer is looked up in the folder's "layers.ini" as the game does (lower-cased, the last
// section); its size is its PNG's, or the index line's width and height when it has no PNG.
// Clicks on an object of a hidden-object picture (data/hog/<picture>/), placed where the board
// draws it (the picture's layer plus the left top of [Game] "Picture" of res/game.ini):
//   <update count> hog-point <picture> <object> [dx dy]
//   <update count> hog-click <picture> <object> [dx dy]
// Update counts never go down; gaps of more than 15 get their fillers automatically, and the
// dump leaves fillers out, so a dump compiles back to the same file.
// ends prints, one a line, the length in bytes of the shortest prefix of the file that holds each
// of its parts whole, and the part: the header's fields in order, then the command stream's
// headers and payloads (fillers too), read as the player reads them; a test cuts the file there.
#include "framework/app/DemoFile.h"
#include "framework/base/StrUtil.h"
#include "framework/resources/IniFile.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

std::string Hex(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return "-";
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

bool FromHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (text == "-")
        return true;
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        std::string pair = text.substr(i, 2);
        long value = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

std::string Values(const DemoCommand& c)
{
    auto two = [](int32_t a, int32_t b) { return " " + std::to_string(a) + " " + std::to_string(b); };
    if (c.mShort) {
        if (c.mId == DEMO_SHORT_MOUSE_MOVE)
            return two(c.mA, c.mB);
        return std::string(c.mA ? " down " : " up ") + std::to_string(c.mB);
    }
    switch (c.mId) {
    case DEMO_MOUSE_TO:
    case DEMO_DISPLAY:
        return two(c.mA, c.mB);
    case DEMO_ACTIVATE:
    case DEMO_MINIMIZE:
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP:
    case DEMO_WHEEL:
    case DEMO_REGISTRY_WRITE:
        return " " + std::to_string(c.mA);
    case DEMO_CHAR:
        return " " + std::to_string(c.mB) + (c.mA ? "" : " narrow");
    case DEMO_REGISTRY_READ:
        return c.mA ? " 1 " + std::to_string(c.mType) + " " + Hex(c.mBytes) : " 0";
    case DEMO_DATA_BLOCK:
        return " " + Hex(c.mBytes);
    default:
        return "";
    }
}

bool ReadValues(std::istringstream& in, DemoCommand& c)
{
    if (c.mShort && c.mId == DEMO_SHORT_MOUSE_BUTTON) {
        std::string state;
        if (!(in >> state >> c.mB) || (state != "down" && state != "up"))
            return false;
        c.mA = state == "down";
        return true;
    }
    if (c.mShort)
        return static_cast<bool>(in >> c.mA >> c.mB);
    switch (c.mId) {
    case DEMO_MOUSE_TO:
    case DEMO_DISPLAY:
        return static_cast<bool>(in >> c.mA >> c.mB);
    case DEMO_ACTIVATE:
    case DEMO_MINIMIZE:
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP:
    case DEMO_WHEEL:
    case DEMO_REGISTRY_WRITE:
        return static_cast<bool>(in >> c.mA);
    case DEMO_CHAR: {
        std::string narrow;
        if (!(in >> c.mB))
            return false;
        c.mA = !(in >> narrow && narrow == "narrow");
        return true;
    }
    case DEMO_REGISTRY_READ: {
        std::string bytes;
        if (!(in >> c.mA))
            return false;
        if (c.mA == 0)
            return true;
        return in >> c.mType >> bytes && FromHex(bytes, c.mBytes);
    }
    case DEMO_DATA_BLOCK: {
        std::string bytes;
        return in >> bytes && FromHex(bytes, c.mBytes);
    }
    default:
        return true;
    }
}

// The width and height of a PNG from its header; false when the file is not a PNG.
bool PngSize(const std::string& path, int32_t& width, int32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    auto big = [&](int at) {
        return static_cast<int32_t>((uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) |
                                    (uint32_t(header[at + 2]) << 8) | uint32_t(header[at + 3]));
    };
    width = big(16);
    height = big(20);
    return width > 0 && height > 0;
}

// The centre of the layer `name` given by its index line `value` in `dir`: the line's position and
// the layer image's size. False with `error` set when it cannot be placed.
bool CentreOfLine(const std::string& dir, const std::string& name, const std::string& value, int32_t& x,
                  int32_t& y, std::string& error)
{
    // x, y, width, height, two unused numbers, depth
    std::istringstream numbers(value);
    int32_t left = 0, top = 0, width = 0, height = 0;
    if (!(numbers >> left >> top)) {
        error = "the layer \"" + name + "\" has no position";
        return false;
    }
    if (!PngSize(dir + name + ".png", width, height) && !(numbers >> width >> height && width > 0 && height > 0)) {
        error = "the layer \"" + name + "\" has no picture and no size";
        return false;
    }
    x = left + width / 2;
    y = top + height / 2;
    return true;
}

// An index file read as the game reads it (lower-cased); false with `error` set when missing.
bool LoadIndex(const std::string& path, IniFile& ini, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "no " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    ini.Parse(LowerCaseString(text));
    return true;
}

// The centre of a layer of the layout in `folder` (inside `root`), as the game places it: the
// index line's position and the layer image's size. False with `error` set when it cannot be
// found.
bool LayerCentre(const std::string& root, const std::string& folder, const std::string& layer, int32_t& x,
                 int32_t& y, std::string& error)
{
    const std::string dir = root + "/" + folder + "/";
    IniFile ini;
    if (!LoadIndex(dir + "layers.ini", ini, error))
        return false;
    const std::string name = LowerCaseString(layer);
    IniValueList* values = ini.mCurrentSection ? ini.mCurrentSection->SelectKey(name) : nullptr;
    if (!values || values->mValues.empty()) {
        error = "no layer \"" + name + "\" in " + dir + "layers.ini";
        return false;
    }
    return CentreOfLine(dir, name, values->mValues.front(), x, y, error);
}

// The centre of an object of a hidden-object picture on the board: its first layer ("trash/<object>")
// in the section named after the picture of data/hog/<picture>/layers.ini, moved by the left top
// corner of [Game] "Picture" of res/game.ini (two corners, either order), as the board draws it.
bool HogObjectCentre(const std::string& root, const std::string& picture, const std::string& object, int32_t& x,
                     int32_t& y, std::string& error)
{
    const std::string dir = root + "/data/hog/" + picture + "/";
    IniFile layers;
    if (!LoadIndex(dir + "layers.ini", layers, error))
        return false;
    const std::string section = LowerCaseString(picture);
    const std::string name = "trash/" + LowerCaseString(object);
    IniValueList* line = layers.SelectSection(section).SelectKey(name);
    if (!line || line->mValues.empty()) {
        error = "no object \"" + name + "\" in [" + section + "] of " + dir + "layers.ini";
        return false;
    }
    IniFile game;
    if (!LoadIndex(root + "/res/game.ini", game, error))
        return false;
    IniValueList* rect = game.SelectSection("game").SelectKey("picture");
    if (!rect || rect->mValues.size() < 4) {
        error = "no [Game] \"Picture\" corners in " + root + "/res/game.ini";
        return false;
    }
    if (!CentreOfLine(dir, name, line->mValues.front(), x, y, error))
        return false;
    const std::vector<std::string>& corners = rect->mValues;
    x += std::min(IniAtoi(corners[0]), IniAtoi(corners[2]));
    y += std::min(IniAtoi(corners[1]), IniAtoi(corners[3]));
    return true;
}

// A point or click on a layer: mouse-to its centre, and for a click the left button down and up.
bool ReadLayerCommand(std::istringstream& in, const std::string& name, const std::string& root,
                      std::vector<DemoCommand>& out, std::string& error)
{
    std::string folder;
    std::string layer;
    if (!(in >> folder >> layer)) {
        error = name + (name.compare(0, 4, "hog-") == 0 ? " needs a picture and an object" : " needs a folder and a layer");
        return false;
    }
    int32_t dx = 0, dy = 0;
    if (in >> dx && !(in >> dy)) {
        error = "an offset needs dx and dy";
        return false;
    }
    DemoCommand move;
    move.mId = DEMO_MOUSE_TO;
    const bool hog = name.compare(0, 4, "hog-") == 0;
    if (hog ? !HogObjectCentre(root, folder, layer, move.mA, move.mB, error)
            : !LayerCentre(root, folder, layer, move.mA, move.mB, error))
        return false;
    move.mA += dx;
    move.mB += dy;
    out.push_back(move);
    if (name == "click" || name == "hog-click") {
        for (int down : {1, 0}) {
            DemoCommand button;
            button.mShort = true;
            button.mId = DEMO_SHORT_MOUSE_BUTTON;
            button.mA = down;
            button.mB = 1; // the left button
            out.push_back(button);
        }
    }
    return true;
}

std::vector<uint8_t> ReadFile(const char* path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int Compile(const char* scriptPath, const char* outPath, const std::string& root)
{
    std::ifstream script(scriptPath);
    if (!script) {
        std::fprintf(stderr, "cannot read %s\n", scriptPath);
        return 1;
    }
    DemoFileContents contents;
    contents.mVersionText = "1.02";
    Buffer stream;
    int32_t last = 0;
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string first;
        if (!(in >> first))
            continue;
        bool ok = true;
        if (first == "version") {
            ok = static_cast<bool>(in >> contents.mVersion);
        } else if (first == "seed") {
            ok = static_cast<bool>(in >> contents.mSeed);
        } else if (first == "product") {
            std::getline(in >> std::ws, contents.mVersionText);
        } else if (first == "total") {
            ok = static_cast<bool>(in >> contents.mTotalUpdates);
        } else if (first == "marker") {
            DemoMarker marker;
            ok = static_cast<bool>(in >> marker.mUpdateCount);
            std::getline(in >> std::ws, marker.mName);
            contents.mMarkers.push_back(marker);
        } else {
            char* end = nullptr;
            long update = std::strtol(first.c_str(), &end, 10);
            std::string name;
            std::vector<DemoCommand> commands(1);
            std::string error;
            ok = *end == '\0' && update >= last && in >> name;
            if (ok && (name == "click" || name == "point" || name == "hog-click" || name == "hog-point")) {
                commands.clear();
                ok = ReadLayerCommand(in, name, root, commands, error);
            } else if (ok) {
                ok = DemoCommandFromName(name, commands[0].mShort, commands[0].mId) && ReadValues(in, commands[0]);
            }
            if (ok) {
                for (const DemoCommand& command : commands) {
                    WriteDemoCommandHeader(stream, last, static_cast<int32_t>(update), command.mShort, command.mId);
                    WriteDemoCommandPayload(stream, command);
                    last = static_cast<int32_t>(update);
                }
            } else if (!error.empty()) {
                std::fprintf(stderr, "%s:%d: %s\n", scriptPath, number, error.c_str());
                return 1;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: cannot read: %s\n", scriptPath, number, line.c_str());
            return 1;
        }
    }
    if (stream.Bytes())
        contents.mCommands.assign(stream.Bytes(), stream.Bytes() + stream.ByteSize());
    std::vector<uint8_t> bytes = BuildDemoFile(contents);
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}

// Reads and parses a demo file, saying on stderr what stopped it.
bool ReadParsedDemo(const char* path, std::vector<uint8_t>& bytes, DemoFileContents& contents)
{
    bool opened = false;
    bytes = ReadFile(path, opened);
    if (!opened) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::string error;
    bool seedRead = false;
    if (!ParseDemoFile(bytes, nullptr, contents, error, seedRead)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

int Dump(const char* path)
{
    std::vector<uint8_t> bytes;
    DemoFileContents contents;
    if (!ReadParsedDemo(path, bytes, contents))
        return 1;
    std::printf("version %u\nseed %u\nproduct %s\ntotal %d\n", contents.mVersion, contents.mSeed,
                contents.mVersionText.c_str(), contents.mTotalUpdates);
    for (const DemoMarker& marker : contents.mMarkers)
        std::printf("marker %d %s\n", marker.mUpdateCount, marker.mName.c_str());
    Buffer stream;
    stream.WriteBlock(contents.mCommands.data(), contents.mCommands.size());
    int32_t update = 0;
    DemoCommand command;
    int32_t delta = 0;
    while (ReadDemoCommandHeader(stream, delta, command.mShort, command.mId)) {
        update += delta;
        bool payload = command.mShort || !DemoLongIdHasNoPayload(command.mId);
        command.mBytes.clear();
        if (payload && !ReadDemoCommandPayload(stream, command)) {
            std::printf("# the stream is cut in %s at update %d\n", DemoCommandName(command.mShort, command.mId).c_str(),
                        update);
            return 0;
        }
        if (!command.mShort && command.mId == DEMO_FILLER)
            continue;
        std::printf("%d %s%s\n", update, DemoCommandName(command.mShort, command.mId).c_str(), Values(command).c_str());
    }
    return 0;
}

int Ends(const char* path)
{
    std::vector<uint8_t> bytes;
    DemoFileContents contents;
    if (!ReadParsedDemo(path, bytes, contents))
        return 1;
    // The header's fields as the reader takes them; the marker block is whatever lies between the
    // version text and the total.
    const size_t start = bytes.size() - contents.mCommands.size();
    size_t at = 0;
    auto field = [&](size_t size, const char* name) {
        at += size;
        std::printf("%zu %s\n", at, name);
    };
    field(4, "magic");
    field(4, "version");
    field(4, "seed");
    field(2, "product length");
    field(contents.mVersionText.size(), "product");
    if (contents.mVersion > 1) {
        field(4, "marker block length");
        field(start - 4 - at, "marker block");
    }
    field(4, "total");
    Buffer stream;
    stream.WriteBlock(contents.mCommands.data(), contents.mCommands.size());
    auto bytesAt = [&]() { return start + static_cast<size_t>((stream.ReadPosition() + 7) / 8); };
    int32_t update = 0;
    DemoCommand command;
    int32_t delta = 0;
    while (ReadDemoCommandHeader(stream, delta, command.mShort, command.mId)) {
        update += delta;
        const std::string name = DemoCommandName(command.mShort, command.mId);
        std::printf("%zu header of %s at update %d\n", bytesAt(), name.c_str(), update);
        if (command.mShort || !DemoLongIdHasNoPayload(command.mId)) {
            if (!ReadDemoCommandPayload(stream, command))
                return 0; // cut in this payload: nothing after it is whole
            std::printf("%zu payload of %s at update %d\n", bytesAt(), name.c_str(), update);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "compile")
        return Compile(argv[2], argv[3], argc == 5 ? argv[4] : ".");
    if (argc == 3 && std::string(argv[1]) == "dump")
        return Dump(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "ends")
        return Ends(argv[2]);
    std::fprintf(stderr, "usage: pavo_democ compile <script> <file.dmo> [<game folder>] | dump <file.dmo> | ends <file.dmo>\n");
    return 2;
}
