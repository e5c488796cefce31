// Reads and writes the game's player profiles for the whole-program tests, through the game's own
// profile store, so a test can prepare a starting profile and check what a run left behind.
// The store lives in the game's per-user folder ("$XDG_DATA_HOME/Lanternmoor"), or in DIR with
// --folder DIR before the command. Names and values are UTF-8 on the command line.
//   profile_tool create NAME              makes the profile (when missing), makes it the current
//                                         one and writes its file and "settings.ini"
//   profile_tool select NAME              makes an existing profile current in "settings.ini"
//   profile_tool current                  prints the current profile's name (exit 1: none)
//   profile_tool list                     prints every profile's name, one a line
//   profile_tool file [NAME]              prints the path of the profile's file
//   profile_tool hex NAME                 prints the name as the profile file stores it
//   profile_tool get SECTION KEY          prints the current profile's value (exit 1: missing)
//   profile_tool set SECTION KEY VALUE    writes it into the current profile's file
//   profile_tool field SCENE FIELD        prints the field's saved state in the scene's state
//                                         (exit 1: the scene or field has none)
//   profile_tool lock15-turns GAME SCENE FIELD START
//                                         prints the demo lines that solve the lock15 FIELD of
//                                         SCENE from its saved "parts" (a shortest run of turns)
//   profile_tool puzzle-drags GAME SCENE FIELD START
//                                         prints the demo lines that drag the puzzle FIELD's saved
//                                         loose parts onto the joined ones, one after another
//   profile_tool batch                    runs the commands of standard input, one a line, the
//                                         arguments separated by tabs (\n, \t, \\ in them), each
//                                         output followed by "exit <code>"
// "get", "set", "field", "file" and the two step writers act on another profile with --profile
// NAME (before the command); "settings.ini" then keeps naming the current one. Only the game ini's
// defaults are never read: "get" reports what the profile itself holds.
//
// The step writers read the scene's XML and art from the program folder GAME (the field's mask,
// the puzzle's neighbours and its parts' pixels) and print lines of a demo script (pavo_democ),
// the first at update START, the rest later; a game whose saved state cannot be played to its
// win (the lock15 without all four keys, a puzzle with no loose part next to the joined ones)
// prints nothing and exits 1.
//   lock15: one turn every 110 updates (a turn lasts a second), a left click on the knob for a
//     clockwise turn ("click <folder> <mask>zamok_NN/round_NN"), the right button over it for a
//     counterclockwise one; the lock opens a second after the last turn.
//   puzzle: one drag every 40 updates: the part pressed at a point of its first piece that no part
//     above it covers, moved in two steps and released where its anchor meets the joined parts'
//     (screen coordinates: the joined parts' anchor lies where the field's origin is drawn).
#include "framework/app/PavoAppBase.h"
#include "framework/base/AnsiText.h"
#include "framework/base/StrUtil.h"
#include "framework/resources/ImageLib.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32.h"
#include "src/Profiles.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* const kProductFolder = "Lanternmoor";
const char* const kScenesSection = "Scenes";

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: profile_tool [--folder DIR] [--profile NAME] create NAME | select NAME | current | "
                         "list | file [NAME] | hex NAME | get SECTION KEY | set SECTION KEY VALUE | "
                         "field SCENE FIELD | lock15-turns GAME SCENE FIELD START | "
                         "puzzle-drags GAME SCENE FIELD START | batch\n");
    return 2;
}

// The path of the named profile's file, as the store keeps it (empty: no such profile).
std::wstring FileOf(Profiles& store, const std::wstring& name)
{
    if (!store.HasProfile(name))
        return std::wstring();
    const std::wstring current = store.GetCurrentProfileName();
    store.SelectProfile(name);
    const std::string file = store.GetCurrentProfileFile();
    store.SelectProfile(current);
    return Profiles::GetProfilesFolder() + Pavo::AnsiToWideText(file);
}

// The <Field name="FIELD"> child of a document's <Scene>, or null.
TiXmlElement* FindField(TiXmlDocument& doc, const std::string& field)
{
    TiXmlElement* root = doc.FirstChildElement("Scene");
    for (TiXmlElement* e = root ? root->FirstChildElement("Field") : nullptr; e; e = e->NextSiblingElement("Field")) {
        const char* name = e->Attribute("name");
        if (name && field == name)
            return e;
    }
    return nullptr;
}

// The scene's saved state parsed into doc; false (with a message) when it is missing or no XML.
bool LoadSceneState(Profiles& store, const std::string& scene, TiXmlDocument& doc, bool quiet)
{
    if (!store.HasValue(kScenesSection, scene)) {
        if (!quiet)
            std::fprintf(stderr, "the profile holds no state of \"%s\"\n", scene.c_str());
        return false;
    }
    doc.Parse(store.GetString(kScenesSection, scene).c_str());
    if (doc.Error() || !doc.FirstChildElement("Scene")) {
        std::fprintf(stderr, "the saved state of \"%s\" is not a scene's XML\n", scene.c_str());
        return false;
    }
    return true;
}

// The <Field name="FIELD"> element of a scene's saved state, printed as XML.
int PrintFieldState(Profiles& store, const std::string& scene, const std::string& field)
{
    TiXmlDocument doc;
    if (!LoadSceneState(store, scene, doc, true))
        return 1;
    TiXmlElement* e = FindField(doc, field);
    if (!e)
        return 1;
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e->Accept(&printer);
    std::printf("%s\n", printer.CStr());
    return 0;
}

// What the step writers need of a game field: its saved state and its element in the scene file.
struct GameField {
    std::string game;   // the program folder
    std::string folder; // the scene's layer folder as demo clicks name it, "data/scenes/<scene>"
    std::string mask;
    TiXmlDocument state;
    TiXmlDocument scene;
    TiXmlElement* saved = nullptr;
    TiXmlElement* element = nullptr;
};

bool LoadGameField(Profiles& store, const std::string& game, const std::string& scene, const std::string& field,
                   GameField& out)
{
    out.game = game;
    out.folder = "data/scenes/" + scene;
    const std::string xml = game + "/" + out.folder + ".xml";
    if (!out.scene.LoadFile(xml.c_str()) || !(out.element = FindField(out.scene, field))) {
        std::fprintf(stderr, "%s holds no field \"%s\"\n", xml.c_str(), field.c_str());
        return false;
    }
    const char* mask = out.element->Attribute("mask");
    out.mask = mask ? mask : "";
    if (!LoadSceneState(store, scene, out.state, false))
        return false;
    out.saved = FindField(out.state, field);
    if (!out.saved) {
        std::fprintf(stderr, "the saved \"%s\" holds no state of its field \"%s\"\n", scene.c_str(), field.c_str());
        return false;
    }
    return true;
}

// The lock15: places 0..8 in rows of three; each knob turns its 2 x 2 block, listed clockwise.
const int kLockBlocks[4][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}};
using LockGrid = std::array<int, 9>; // the home of the tile at each place

LockGrid TurnLock(LockGrid grid, int block, bool clockwise)
{
    const int* b = kLockBlocks[block];
    const int order[4] = {b[0], clockwise ? b[1] : b[3], b[2], clockwise ? b[3] : b[1]};
    const int last = grid[order[3]];
    for (int k = 3; k > 0; --k)
        grid[order[k]] = grid[order[k - 1]];
    grid[order[0]] = last;
    return grid;
}

uint64_t LockKey(const LockGrid& grid)
{
    uint64_t key = 0;
    for (int home : grid)
        key = key * 16 + static_cast<uint64_t>(home);
    return key;
}

// A shortest run of turns (knob index, clockwise) from grid to the solved one, breadth first over
// the eight turns; every arrangement of the nine tiles is reachable.
std::vector<std::pair<int, bool>> SolveLock(const LockGrid& start)
{
    LockGrid solved;
    for (int i = 0; i < 9; ++i)
        solved[static_cast<size_t>(i)] = i;
    struct Step {
        uint64_t from;
        int turn; // block * 2 + counterclockwise; -1 at the start
    };
    std::unordered_map<uint64_t, Step> seen;
    std::deque<LockGrid> queue{start};
    seen[LockKey(start)] = Step{0, -1};
    const uint64_t goal = LockKey(solved);
    while (!queue.empty() && !seen.count(goal)) {
        const LockGrid grid = queue.front();
        queue.pop_front();
        for (int turn = 0; turn < 8; ++turn) {
            const LockGrid next = TurnLock(grid, turn / 2, turn % 2 == 0);
            if (seen.emplace(LockKey(next), Step{LockKey(grid), turn}).second)
                queue.push_back(next);
        }
    }
    std::vector<std::pair<int, bool>> turns;
    for (uint64_t key = goal; seen.at(key).turn >= 0; key = seen.at(key).from)
        turns.emplace_back(seen.at(key).turn / 2, seen.at(key).turn % 2 == 0);
    std::reverse(turns.begin(), turns.end());
    return turns;
}

int PrintLockTurns(GameField& f, long start)
{
    for (int i = 0; i < 4; ++i) {
        const std::string lock = "lock" + std::to_string(i);
        if (!f.saved->Attribute(lock.c_str())) {
            std::fprintf(stderr, "the lock15's saved state has no \"%s\": its keys are not all in\n", lock.c_str());
            return 1;
        }
    }
    const char* parts = f.saved->Attribute("parts");
    LockGrid grid{};
    std::vector<int> homes;
    if (parts) {
        std::istringstream in(parts);
        std::string number;
        while (std::getline(in, number, ','))
            homes.push_back(number.empty() ? -1 : std::atoi(number.c_str()));
    }
    const std::array<int, 9> nine{0, 1, 2, 3, 4, 5, 6, 7, 8};
    if (homes.size() != nine.size() || !std::is_permutation(homes.begin(), homes.end(), nine.begin())) {
        std::fprintf(stderr, "the lock15's saved \"parts\" (%s) are not the nine tiles\n", parts ? parts : "none");
        return 1;
    }
    std::copy(homes.begin(), homes.end(), grid.begin());
    const std::vector<std::pair<int, bool>> turns = SolveLock(grid);
    std::printf("# The lock15 from its saved tiles %s: %zu turns, one a second.\n", parts, turns.size());
    long t = start;
    for (const auto& [knob, clockwise] : turns) {
        char layer[64];
        std::snprintf(layer, sizeof layer, "zamok_%02d/round_%02d", knob + 1, knob + 1);
        const std::string target = f.folder + " " + f.mask + layer;
        if (clockwise) {
            std::printf("%ld click %s\n", t, target.c_str());
        } else {
            std::printf("%ld point %s\n%ld mouse-button down -1\n%ld mouse-button up -1\n", t, target.c_str(), t,
                        t + 1);
        }
        t += 110;
    }
    return 0;
}

// The puzzle as its saved state and art describe it, played by the field's own rules: a part
// picked up goes to the end of the list and in front of the others, a part dropped joins the
// first part in list order that lists a neighbour of it and whose anchor is within the range, and
// the joined part replaces both at the end of the list, behind every other part.
struct PuzzlePiece {
    std::string name;
    float startX = 0, startY = 0;
    float x = 0, y = 0; // the offset inside its part
    const ImageLib::Image* image = nullptr;
};

struct PuzzlePart {
    int x = 0, y = 0, width = 0, height = 0;
    bool complete = false;
    std::vector<PuzzlePiece> pieces;
};
using PuzzlePartPtr = std::shared_ptr<PuzzlePart>;

struct PuzzleBoard {
    std::map<std::string, std::unique_ptr<ImageLib::Image>> images;
    std::map<std::string, std::vector<std::string>> neighbours;
    int range = 0;
    std::vector<PuzzlePartPtr> list;  // the field's part list
    std::vector<PuzzlePartPtr> front; // its children, the front-most last
};

void FitPuzzlePart(PuzzlePart& part)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    for (size_t i = 0; i < part.pieces.size(); ++i) {
        const PuzzlePiece& piece = part.pieces[i];
        const int l = static_cast<int>(piece.x), t = static_cast<int>(piece.y);
        const int r = l + piece.image->mWidth, b = t + piece.image->mHeight;
        left = i == 0 ? l : std::min(left, l);
        top = i == 0 ? t : std::min(top, t);
        right = i == 0 ? r : std::max(right, r);
        bottom = i == 0 ? b : std::max(bottom, b);
    }
    part.width = right - left;
    part.height = bottom - top;
}

std::pair<int, int> PuzzleAnchor(const PuzzlePart& part)
{
    const PuzzlePiece& piece = part.pieces.front();
    return {part.x + static_cast<int>(piece.x - piece.startX), part.y + static_cast<int>(piece.y - piece.startY)};
}

bool PuzzleNeighbours(const PuzzleBoard& board, const PuzzlePart& part, const PuzzlePart& other)
{
    for (const PuzzlePiece& piece : part.pieces) {
        const auto it = board.neighbours.find(piece.name);
        if (it == board.neighbours.end())
            continue;
        for (const PuzzlePiece& o : other.pieces)
            if (std::find(it->second.begin(), it->second.end(), o.name) != it->second.end())
                return true;
    }
    return false;
}

uint32_t PiecePixel(const PuzzlePiece& piece, int x, int y)
{
    const int px = static_cast<int>(static_cast<float>(x) - piece.x);
    const int py = static_cast<int>(static_cast<float>(y) - piece.y);
    if (px < 0 || py < 0 || px >= piece.image->mWidth || py >= piece.image->mHeight)
        return 0;
    return piece.image->mBits[static_cast<size_t>(py) * static_cast<size_t>(piece.image->mWidth) +
                              static_cast<size_t>(px)];
}

// x, y in the part's coordinates.
bool PuzzleHit(const PuzzlePart& part, int x, int y)
{
    for (const PuzzlePiece& piece : part.pieces)
        if ((PiecePixel(piece, x, y) >> 24) > 5)
            return true;
    return false;
}

bool LoadPuzzle(GameField& f, PuzzleBoard& board)
{
    if (f.element->QueryIntAttribute("range", &board.range) != TIXML_SUCCESS) {
        std::fprintf(stderr, "the puzzle's field has no \"range\"\n");
        return false;
    }
    if (TiXmlElement* sosedi = f.element->FirstChildElement("Sosedi")) {
        for (TiXmlAttribute* a = sosedi->FirstAttribute(); a; a = a->Next()) {
            const std::string key = a->Name();
            if (key.size() != 3 || key[0] != 's')
                continue;
            std::istringstream in(a->Value());
            std::string number;
            char name[32];
            std::snprintf(name, sizeof name, "parts/%s", key.c_str() + 1);
            while (std::getline(in, number, ',')) {
                char other[32];
                std::snprintf(other, sizeof other, "parts/%02d", std::atoi(number.c_str()));
                board.neighbours[name].push_back(other);
            }
        }
    }
    TiXmlElement* parts = f.saved->FirstChildElement("Parts");
    if (!parts) {
        std::fprintf(stderr, "the puzzle's saved state has no \"Parts\": it was not shown before the save\n");
        return false;
    }
    for (TiXmlElement* e = parts->FirstChildElement("Part"); e; e = e->NextSiblingElement("Part")) {
        auto part = std::make_shared<PuzzlePart>();
        int complete = 0;
        if (e->QueryIntAttribute("x", &part->x) != TIXML_SUCCESS ||
            e->QueryIntAttribute("y", &part->y) != TIXML_SUCCESS ||
            e->QueryIntAttribute("is_complete", &complete) != TIXML_SUCCESS) {
            std::fprintf(stderr, "a saved part of the puzzle lacks its place\n");
            return false;
        }
        part->complete = complete == 1;
        for (TiXmlElement* p = e->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
            PuzzlePiece piece;
            const char* name = p->Attribute("name");
            if (!name || p->QueryFloatAttribute("start_x", &piece.startX) != TIXML_SUCCESS ||
                p->QueryFloatAttribute("start_y", &piece.startY) != TIXML_SUCCESS ||
                p->QueryFloatAttribute("x", &piece.x) != TIXML_SUCCESS ||
                p->QueryFloatAttribute("y", &piece.y) != TIXML_SUCCESS) {
                std::fprintf(stderr, "a saved piece of the puzzle lacks its name or place\n");
                return false;
            }
            piece.name = name;
            std::unique_ptr<ImageLib::Image>& image = board.images[piece.name];
            if (!image) {
                const std::string path = f.game + "/" + f.folder + "/" + f.mask + piece.name;
                image.reset(ImageLib::ReadImage(path.c_str(), true));
                if (!image || !image->mBits) {
                    std::fprintf(stderr, "no picture %s\n", path.c_str());
                    return false;
                }
            }
            piece.image = image.get();
            part->pieces.push_back(piece);
        }
        if (part->pieces.empty()) {
            std::fprintf(stderr, "a saved part of the puzzle has no pieces\n");
            return false;
        }
        FitPuzzlePart(*part);
        board.list.push_back(part);
    }
    board.front = board.list;
    return true;
}

int PrintPuzzleDrags(GameField& f, long start)
{
    PuzzleBoard board;
    if (!LoadPuzzle(f, board))
        return 1;
    auto without = [](std::vector<PuzzlePartPtr>& parts, const PuzzlePartPtr& part) {
        parts.erase(std::remove(parts.begin(), parts.end(), part), parts.end());
    };
    std::vector<std::string> lines;
    long t = start;
    for (;;) {
        PuzzlePartPtr joined;
        for (const PuzzlePartPtr& part : board.list)
            if (part->complete && !joined)
                joined = part;
        PuzzlePartPtr part;
        for (const PuzzlePartPtr& p : board.list)
            if (!p->complete && !part && joined && PuzzleNeighbours(board, *p, *joined))
                part = p;
        if (!part) {
            if (std::any_of(board.list.begin(), board.list.end(), [](const PuzzlePartPtr& p) { return !p->complete; })) {
                std::fprintf(stderr, "no loose part of the puzzle lies next to the joined ones\n");
                return 1;
            }
            break;
        }
        // The joined parts never move, so their anchor is where the field's origin is on screen.
        const auto [ax, ay] = PuzzleAnchor(*joined);
        const int originX = -ax, originY = -ay;
        const auto [px, py] = PuzzleAnchor(*part);
        const int dx = ax - px, dy = ay - py;

        // The press: the point of the first piece nearest its middle that no part in front covers.
        const auto above = std::find(board.front.begin(), board.front.end(), part) + 1;
        const PuzzlePiece& piece = part->pieces.front();
        const int left = static_cast<int>(piece.x), top = static_cast<int>(piece.y);
        const int midX = left + piece.image->mWidth / 2, midY = top + piece.image->mHeight / 2;
        long best = -1;
        int grabX = 0, grabY = 0;
        for (int y = top; y < top + piece.image->mHeight; ++y) {
            for (int x = left; x < left + piece.image->mWidth; ++x) {
                const long distance = long(x - midX) * (x - midX) + long(y - midY) * (y - midY);
                if ((best >= 0 && distance >= best) || (PiecePixel(piece, x, y) >> 24) <= 5)
                    continue;
                const int sx = originX + part->x + x, sy = originY + part->y + y;
                const bool covered = std::any_of(above, board.front.end(), [&](const PuzzlePartPtr& r) {
                    return PuzzleHit(*r, sx - originX - r->x, sy - originY - r->y);
                });
                if (!covered) {
                    best = distance;
                    grabX = sx;
                    grabY = sy;
                }
            }
        }
        if (best < 0) {
            std::fprintf(stderr, "the puzzle's %s is covered by the parts in front of it\n", piece.name.c_str());
            return 1;
        }

        // The drop, played as the field plays it.
        without(board.list, part);
        board.list.push_back(part);
        without(board.front, part);
        board.front.push_back(part);
        part->x += dx;
        part->y += dy;
        PuzzlePartPtr partner;
        for (const PuzzlePartPtr& q : board.list) {
            if (q == part || partner)
                continue;
            const auto [qx, qy] = PuzzleAnchor(*q);
            const long ex = ax - qx, ey = ay - qy;
            if (ex * ex + ey * ey < long(board.range) * board.range && PuzzleNeighbours(board, *part, *q))
                partner = q;
        }
        if (partner != joined) {
            std::fprintf(stderr, "the puzzle's %s would join a loose part, not the joined ones\n", piece.name.c_str());
            return 1;
        }
        auto n = std::make_shared<PuzzlePart>();
        n->complete = true;
        n->x = std::min(part->x, joined->x);
        n->y = std::min(part->y, joined->y);
        for (const PuzzlePartPtr& from : {part, joined}) {
            for (PuzzlePiece p : from->pieces) {
                p.x = static_cast<float>(from->x + static_cast<int>(p.x) - n->x);
                p.y = static_cast<float>(from->y + static_cast<int>(p.y) - n->y);
                n->pieces.push_back(p);
            }
        }
        FitPuzzlePart(*n);
        for (const PuzzlePartPtr& gone : {part, joined}) {
            without(board.list, gone);
            without(board.front, gone);
        }
        board.list.push_back(n);
        board.front.insert(board.front.begin(), n);

        char text[256];
        std::snprintf(text, sizeof text,
                      "# %s%s onto the joined parts\n%ld mouse-to %d %d\n%ld mouse-button down 1\n"
                      "%ld mouse-to %d %d\n%ld mouse-to %d %d\n%ld mouse-button up 1",
                      f.mask.c_str(), piece.name.c_str(), t, grabX, grabY, t + 1, t + 8, grabX + dx / 2, grabY + dy / 2,
                      t + 16, grabX + dx, grabY + dy, t + 20);
        lines.push_back(text);
        t += 40;
    }
    std::printf("# The puzzle from its saved parts: %zu drags.\n", lines.size());
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return 0;
}

// One command, its arguments as on the command line; returns its exit code.
int Run(std::vector<std::string> args)
{
    std::wstring folder;
    std::wstring other;
    bool hasOther = false;
    while (args.size() >= 2 && (args[0] == "--folder" || args[0] == "--profile")) {
        if (args[0] == "--folder") {
            folder = FromUtf8(args[1]);
        } else {
            other = FromUtf8(args[1]);
            hasOther = true;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    const std::string command = args[0];
    const size_t count = args.size() - 1;

    if (command == "hex" && count == 1) {
        std::printf("%s\n", Pavo::WStringToHex(FromUtf8(args[1])).c_str());
        return 0;
    }

    if (folder.empty()) {
        std::wstring appData = Pavo::ApplicationFolder(CSIDL_APPDATA);
        if (appData.empty()) {
            std::fprintf(stderr, "no per-user folder (set XDG_DATA_HOME or pass --folder)\n");
            return 1;
        }
        folder = appData + L"/" + FromUtf8(kProductFolder);
    }
    Profiles::SetPerUserFolder(folder);
    // No defaults: a value is reported only when the profile itself holds it.
    Profiles::SetGameIniPath(std::string());
    Profiles store;

    if (command == "create" && count == 1) {
        const std::wstring name = FromUtf8(args[1]);
        if (name.empty())
            return Usage();
        if (!store.HasProfile(name))
            store.CreateProfile(name);
        store.SelectProfile(name);
        if (!store.LoadCurrentProfile()) {
            std::fprintf(stderr, "the profile \"%s\" cannot be read\n", args[1].c_str());
            return 1;
        }
        store.SaveAll(); // the profile's file and "settings.ini" naming it
        return 0;
    }
    if (command == "select" && count == 1) {
        const std::wstring name = FromUtf8(args[1]);
        if (!store.HasProfile(name)) {
            std::fprintf(stderr, "no profile \"%s\"\n", args[1].c_str());
            return 1;
        }
        store.SelectProfile(name);
        store.LoadCurrentProfile();
        store.SaveAll();
        return 0;
    }
    if (command == "list" && count == 0) {
        std::vector<std::wstring> names;
        store.GetProfileNames(names);
        for (const std::wstring& name : names)
            std::printf("%s\n", ToUtf8(name).c_str());
        return 0;
    }
    if (command == "current" && count == 0) {
        const std::wstring name = store.GetCurrentProfileName();
        if (name.empty())
            return 1;
        std::printf("%s\n", ToUtf8(name).c_str());
        return 0;
    }

    if (hasOther) {
        if (!store.HasProfile(other)) {
            std::fprintf(stderr, "no profile \"%s\"\n", ToUtf8(other).c_str());
            return 1;
        }
        store.SelectProfile(other);
    }
    const std::wstring current = store.GetCurrentProfileName();
    if (command == "file" && count <= 1) {
        const std::wstring path = FileOf(store, count == 1 ? FromUtf8(args[1]) : current);
        if (path.empty())
            return 1;
        std::printf("%s\n", Pavo::Platform::ResolveWidePath(path.c_str()).c_str());
        return 0;
    }
    if (current.empty() || !store.LoadCurrentProfile()) {
        std::fprintf(stderr, "no current profile that can be read\n");
        return 1;
    }
    if (command == "get" && count == 2) {
        if (!store.HasValue(args[1], args[2]))
            return 1;
        std::printf("%s\n", store.GetString(args[1], args[2]).c_str());
        return 0;
    }
    if (command == "set" && count == 3) {
        store.SetValue(args[1], args[2], args[3]);
        store.SaveCurrentProfile(); // with its checksum, as the game writes it
        return 0;
    }
    if (command == "field" && count == 2)
        return PrintFieldState(store, args[1], args[2]);
    if ((command == "lock15-turns" || command == "puzzle-drags") && count == 4) {
        char* end = nullptr;
        const long start = std::strtol(args[4].c_str(), &end, 10);
        if (*end != '\0' || start < 0)
            return Usage();
        GameField f;
        if (!LoadGameField(store, args[1], args[2], args[3], f))
            return 1;
        return command == "lock15-turns" ? PrintLockTurns(f, start) : PrintPuzzleDrags(f, start);
    }
    return Usage();
}

// "batch": the commands of standard input, one a line with its arguments separated by tabs (a
// newline, tab or backslash in an argument written \n, \t, \\), each run as its own process would
// run it (a fresh store reads the files again), its output followed by "exit <code>". A test that
// runs many commands pays one start of this tool, not one each.
int RunBatch()
{
    char buffer[65536];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue; // a line longer than the buffer: read on
        line.pop_back();
        std::vector<std::string> args;
        std::istringstream in(line);
        std::string arg;
        while (std::getline(in, arg, '\t')) {
            std::string plain;
            for (size_t i = 0; i < arg.size(); ++i) {
                const char next = i + 1 < arg.size() ? arg[i + 1] : '\0';
                if (arg[i] == '\\' && (next == 'n' || next == 't' || next == '\\')) {
                    plain += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                    ++i;
                } else {
                    plain += arg[i];
                }
            }
            args.push_back(plain);
        }
        line.clear();
        const int rc = Run(args);
        std::fflush(stderr);
        std::printf("exit %d\n", rc);
        std::fflush(stdout);
    }
    return line.empty() ? 0 : Usage(); // a last line without its end is no command
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "batch")
        return RunBatch();
    return Run(args);
}
