// The puzzle: parts scattered over the tray on the first show, dragged, fused with a neighbour
// dropped close to its true relative place; won when every part joined the anchor. The room's four
// 80 px parts make a 2 x 2 picture at (260, 200); the tray is at (560, 140), 220 x 400.
#include "Mg2Room.h"

#include "src/game/minigames/QstFieldPuzzle.h"
#include "platform/win32/WinRand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

using namespace Pavo;
using namespace MinigameTest;

namespace {

using Part = QstFieldPuzzle::Part;

class PuzzleTest : public Mg2Room
{
protected:
    QstFieldPuzzle* OpenPuzzle(const std::string& from = "", const std::string& to = "")
    {
        LoadMg2Room(from, to);
        auto* puzzle = Open<QstFieldPuzzle>("puz");
        if (puzzle && Tutorial())
            CloseTutorial();
        return puzzle;
    }
    // The part holding the piece of that number.
    static Part* PartOf(QstFieldPuzzle* puzzle, int32_t n)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "parts/%02d", n);
        for (Part* part : puzzle->mParts)
            for (const PartPiece& piece : part->mPieces)
                if (piece.mName == name)
                    return part;
        return nullptr;
    }
    // Where part n's corner is at its true place, in field coordinates.
    static Point TruePlace(QstFieldPuzzle* puzzle, int32_t n)
    {
        return Point(260 + 80 * ((n - 1) % 2) - puzzle->mX, 200 + 80 * ((n - 1) / 2) - puzzle->mY);
    }
    static void PutAt(Part* part, Point at)
    {
        part->mX = at.mX;
        part->mY = at.mY;
    }
    static std::vector<std::string> PieceNames(const Part* part)
    {
        std::vector<std::string> names;
        for (const PartPiece& piece : part->mPieces)
            names.push_back(piece.mName);
        return names;
    }
    // The player drags the part by its middle so its corner lands on the field point.
    void DragPartTo(QstFieldPuzzle* puzzle, Part* part, Point corner)
    {
        const Point from(puzzle->mX + part->mX + 40, puzzle->mY + part->mY + 40);
        const Point to(puzzle->mX + corner.mX + 40, puzzle->mY + corner.mY + 40);
        Move(from.mX, from.mY);
        Press(from.mX, from.mY);
        EXPECT_EQ(mManager->mCaptureWidget, part) << "another part lies over the one to drag";
        Drag((from.mX + to.mX) / 2, (from.mY + to.mY) / 2);
        Drag(to.mX, to.mY);
        Release(to.mX, to.mY);
    }
};

} // namespace

TEST_F(PuzzleTest, BuildsPartsWithTheAnchorInPlaceAndScattersTheRest)
{
    auto* puzzle = OpenPuzzle();
    ASSERT_NE(puzzle, nullptr);
    ASSERT_TRUE(puzzle->mPlayable);
    ASSERT_EQ(puzzle->mParts.size(), 4u);
    EXPECT_EQ(puzzle->mRange, 30);
    EXPECT_EQ(puzzle->mNeighbours["parts/03"], (std::vector<std::string>{"parts/01", "parts/04"}));
    Part* anchor = puzzle->mParts.front();
    EXPECT_TRUE(anchor->mComplete);
    EXPECT_FALSE(anchor->mDragEnabled);
    EXPECT_EQ(Point(anchor->mX, anchor->mY), TruePlace(puzzle, 1));
    const Rect area(560 + 20 - puzzle->mX, 140 + 20 - puzzle->mY, 180, 360);
    for (Part* part : puzzle->mParts) {
        EXPECT_EQ(Point(part->mWidth, part->mHeight), Point(80, 80));
        if (part == anchor)
            continue;
        EXPECT_FALSE(part->mComplete);
        EXPECT_GE(part->mX, area.mX);
        EXPECT_LE(part->mX, area.mX + area.mWidth - 80);
        EXPECT_GE(part->mY, area.mY);
        EXPECT_LE(part->mY, area.mY + area.mHeight - 80);
    }
    // Shown again (the scene released from memory and prepared again): nothing moves.
    std::vector<Point> before;
    for (Part* part : puzzle->mParts)
        before.emplace_back(part->mX, part->mY);
    puzzle->OnHide();
    puzzle->OnShow();
    std::vector<Point> after;
    for (Part* part : puzzle->mParts)
        after.emplace_back(part->mX, part->mY);
    EXPECT_EQ(after, before);
}

// Whatever the random draws, each loose part lies on the tray in a slot of its own (the tray holds
// two columns of four): none covers another, so the player sees and can take each one.
TEST_F(PuzzleTest, LoosePartsLieApartOnTheTray)
{
    for (unsigned seed : {1u, 2u, 3u, 7u, 42u, 1000u, 31337u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        pavo_srand(seed);
        auto* puzzle = OpenPuzzle();
        ASSERT_NE(puzzle, nullptr);
        const Rect area(560 + 20 - puzzle->mX, 140 + 20 - puzzle->mY, 180, 360);
        std::vector<Rect> placed;
        for (Part* part : puzzle->mParts) {
            if (part->mComplete)
                continue;
            const Rect at(part->mX, part->mY, part->mWidth, part->mHeight);
            EXPECT_GE(at.mX, area.mX);
            EXPECT_GE(at.mY, area.mY);
            EXPECT_LE(at.mX + at.mWidth, area.mX + area.mWidth);
            EXPECT_LE(at.mY + at.mHeight, area.mY + area.mHeight);
            for (const Rect& other : placed) {
                const Rect both = Rect::Intersect(at, other);
                EXPECT_TRUE(both.mWidth <= 0 || both.mHeight <= 0) << "two loose parts overlap " << at.mX << "," << at.mY << " " << other.mX << "," << other.mY << " " << at.mWidth << " area " << area.mX << "," << area.mY;
            }
            placed.push_back(at);
        }
        EXPECT_EQ(placed.size(), 3u);
        ReleaseScene();
    }
}

TEST_F(PuzzleTest, MissingPiecesOfTheBoardLeaveAPlainField)
{
    LoadMg2Room("<Sosedi s01=\"2,3\" s02=\"1,4\" s03=\"1,4\" s04=\"2,3\"/>", "");
    EXPECT_FALSE(Field<QstFieldPuzzle>("puz")->mPlayable);
    EXPECT_TRUE(Field<QstFieldPuzzle>("puz")->mParts.empty());
    EXPECT_EQ(LogCount("Tag \"Sosedi\" not found"), 1) << mLog;
    mScene->mParent->RemoveChild(mScene);
    mStore->ClearStore();

    LoadMg2Room("range=\"30\"", "");
    EXPECT_FALSE(Field<QstFieldPuzzle>("puz")->mPlayable);
    EXPECT_EQ(LogCount("Attribute \"range\" not found"), 1) << mLog;
}

TEST_F(PuzzleTest, FusionRules)
{
    struct Case
    {
        std::string name;
        // Neighbour lists replaced for the case (name -> list), else the room's symmetric ones.
        std::map<std::string, std::vector<std::string>> lists;
        // Parts put at their true relative places around this offset from the picture (0, 0 is
        // the anchor's place); others stay in the tray.
        std::vector<int32_t> placed;
        Point offset;
        int32_t dropped;
        // The pieces of the new part, or empty when nothing fuses.
        std::vector<std::string> fused;
    };
    const Case cases[] = {
        {"two close neighbours: the first in list order", {}, {2, 3, 4}, Point(0, 300), 4,
         {"parts/04", "parts/02"}},
        {"a close part that is no neighbour", {}, {4}, Point(0, 0), 4, {}},
        {"the dropped part names the other", {{"parts/04", {"parts/01"}}, {"parts/01", {}}}, {4}, Point(0, 0), 4,
         {"parts/04", "parts/01"}},
        {"only the other names the dropped part", {{"parts/02", {}}, {"parts/04", {"parts/02"}}}, {2, 4},
         Point(0, 300), 2, {}},
        {"a neighbour just outside the range", {}, {2}, Point(0, 0), 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* puzzle = OpenPuzzle();
        for (const auto& [name, list] : c.lists)
            puzzle->mNeighbours[name] = list;
        for (int32_t n : c.placed) {
            Point at = TruePlace(puzzle, n);
            PutAt(PartOf(puzzle, n), Point(at.mX + c.offset.mX, at.mY + c.offset.mY));
        }
        Part* dropped = PartOf(puzzle, c.dropped);
        if (c.name.find("outside") != std::string::npos)
            dropped->mY += 30; // 30 px off: the squared distance must stay below range squared
        else
            dropped->mX += 7; // within range: the fusion snaps it
        NewSounds();
        EXPECT_TRUE(puzzle->OnDrop(dropped));
        if (c.fused.empty()) {
            EXPECT_EQ(puzzle->mParts.size(), 4u);
            EXPECT_TRUE(NewSounds().empty());
        } else {
            ASSERT_EQ(puzzle->mParts.size(), 3u);
            Part* fused = puzzle->mParts.back();
            EXPECT_EQ(PieceNames(fused), c.fused);
            EXPECT_EQ(NewSounds(), std::vector<std::string>{"right_pic"});
            // Offsets are whole pixels, the anchors of the pieces agree.
            for (const PartPiece& piece : fused->mPieces) {
                EXPECT_EQ(piece.mLayer->mX, float(int32_t(piece.mLayer->mX)));
                EXPECT_EQ(QstFieldPuzzle::GetAnchor(fused).mX,
                          fused->mX + int32_t(piece.mLayer->mX - piece.mStartX));
            }
            EXPECT_FALSE(puzzle->HasChild(dropped)) << "the fused parts left the field";
        }
        EXPECT_FALSE(puzzle->mWon);
        mScene->mParent->RemoveChild(mScene);
        mStore->ClearStore();
        mScene = nullptr;
        mApp->SweepDeferredDeletes();
    }
}

TEST_F(PuzzleTest, DraggingEveryPartHomeWinsAndDropsTheCapturedPart)
{
    auto* puzzle = OpenPuzzle();
    NewSounds();
    // Two loose parts joined away from the anchor group do not win.
    Part* two = PartOf(puzzle, 2);
    Part* four = PartOf(puzzle, 4);
    PutAt(two, Point(20, 300));
    DragPartTo(puzzle, four, Point(20, 380));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_pic", "right_pic"}));
    EXPECT_EQ(puzzle->mParts.size(), 3u);
    EXPECT_FALSE(puzzle->mWon);
    Step();
    // The group of 2 and 4 goes onto the anchor, then the last part: each drag ends in a fusion
    // inside the dragged part's own release.
    Part* group = PartOf(puzzle, 2);
    DragPartTo(puzzle, group, TruePlace(puzzle, 2));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_pic", "right_pic"}));
    EXPECT_FALSE(puzzle->mWon);
    Step();
    DragPartTo(puzzle, PartOf(puzzle, 3), TruePlace(puzzle, 3));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_pic", "right_pic"}));
    ASSERT_EQ(puzzle->mParts.size(), 1u);
    EXPECT_TRUE(puzzle->mParts.front()->mComplete);
    EXPECT_EQ(puzzle->mParts.front()->mPieces.size(), 4u);
    EXPECT_TRUE(puzzle->mWon);
    EXPECT_TRUE(StepUntil([&] { return ItemState("prize") == "puzzle"; }));
    // The mouse goes on over the place where the deleted parts were.
    Move(300, 300);
    Step();
}

TEST_F(PuzzleTest, SaveAndReloadKeepThePartsWithoutAScatter)
{
    auto* puzzle = OpenPuzzle();
    PutAt(PartOf(puzzle, 4), Point(33, 44));
    PutAt(PartOf(puzzle, 3), Point(33, 244));
    DragPartTo(puzzle, PartOf(puzzle, 2), TruePlace(puzzle, 2));
    std::vector<std::pair<std::vector<std::string>, Point>> saved;
    for (Part* part : puzzle->mParts)
        saved.emplace_back(PieceNames(part), Point(part->mX, part->mY));
    const std::string xml = mScene->SaveStateXml();
    // Attributes in their order; the fused anchor group last (a fused part is appended).
    EXPECT_NE(xml.find("<Part x=\"33\" y=\"44\" is_complete=\"0\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<P name=\"parts/04\" start_x=\"340\" start_y=\"280\" x=\"0\" y=\"0\""), std::string::npos)
        << xml;
    EXPECT_GT(xml.find("is_complete=\"1\""), xml.find("is_complete=\"0\""));

    puzzle = dynamic_cast<QstFieldPuzzle*>(SaveAndReload()->FindField("puz"));
    ASSERT_NE(puzzle, nullptr);
    EXPECT_TRUE(puzzle->mLoaded);
    std::vector<std::pair<std::vector<std::string>, Point>> loaded;
    for (Part* part : puzzle->mParts)
        loaded.emplace_back(PieceNames(part), Point(part->mX, part->mY));
    EXPECT_EQ(loaded, saved);
    Part* anchor = PartOf(puzzle, 1);
    EXPECT_TRUE(anchor->mComplete);
    EXPECT_FALSE(anchor->mDragEnabled);
    EXPECT_EQ(Point(anchor->mX, anchor->mY), TruePlace(puzzle, 1));
    EXPECT_EQ(Point(anchor->mWidth, anchor->mHeight), Point(160, 80));
    EXPECT_TRUE(PartOf(puzzle, 3)->mDragEnabled);
}

TEST_F(PuzzleTest, DamagedSavedStatesBuildWhatTheyCan)
{
    struct Case
    {
        std::string name;
        std::string parts;
        // Pieces of each part built after the anchor's, in list order.
        std::vector<std::vector<std::string>> built;
        std::string log;
    };
    auto p = [](const std::string& name, const std::string& x = "0") {
        return "<P name=\"" + name + "\" start_x=\"0\" start_y=\"0\" x=\"" + x + "\" y=\"0\"/>";
    };
    auto part = [](const std::string& pieces, const std::string& attributes = "x=\"5\" y=\"6\" is_complete=\"0\"") {
        return "<Part " + attributes + ">" + pieces + "</Part>";
    };
    // Every case keeps its complete part.
    const std::string anchor = part(p("parts/01"), "x=\"5\" y=\"6\" is_complete=\"1\"");
    const Case cases[] = {
        {"an unknown name", part(p("parts/09") + p("parts/02")), {{"parts/02"}},
         "saved piece \"parts/09\" names no part"},
        {"a repeated name", part(p("parts/02")) + part(p("parts/02") + p("parts/03")), {{"parts/02"}, {"parts/03"}},
         "saved piece \"parts/02\" was already placed"},
        {"a part left without pieces", part(p("parts/77")) + part(p("parts/04")), {{"parts/04"}}, "names no part"},
        {"a missing attribute ends the part", part(p("parts/02") + "<P name=\"parts/03\"/>" + p("parts/04")),
         {{"parts/02"}}, "Attribute \"start_x\" not found"},
        {"non-finite numbers", part(p("parts/02", "nan") + p("parts/03", "inf")), {{"parts/02", "parts/03"}}, ""},
        // Bounded on reading, and so in what the field writes back.
        {"numbers beyond any field",
         part("<P name=\"parts/02\" start_x=\"1e30\" start_y=\"-1e30\" x=\"0\" y=\"0\"/>"),
         {{"parts/02"}}, ""},
    };
    LoadMg2Room();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.clear();
        auto* puzzle = dynamic_cast<QstFieldPuzzle*>(
            ReloadWithState(StateXml("puz", "skip_time=\"0\" tutor=\"1\"", "<Parts>" + anchor + c.parts + "</Parts>"))
                ->FindField("puz"));
        ASSERT_NE(puzzle, nullptr);
        std::vector<std::vector<std::string>> built;
        for (Part* part : puzzle->mParts) {
            built.push_back(PieceNames(part));
            for (const PartPiece& piece : part->mPieces)
                EXPECT_TRUE(std::isfinite(piece.mLayer->mX));
            EXPECT_TRUE(puzzle->HasChild(part));
        }
        std::vector<std::vector<std::string>> expected = {{"parts/01"}};
        expected.insert(expected.end(), c.built.begin(), c.built.end());
        EXPECT_EQ(built, expected);
        if (!c.log.empty()) {
            EXPECT_EQ(LogCount(c.log), 1) << mLog;
        }
        EXPECT_TRUE(puzzle->mLoaded);
        const std::string xml = mScene->SaveStateXml();
        EXPECT_EQ(xml.find("e+"), std::string::npos) << xml;
        Step();
    }
}

// Saved places a player could not have left a piece at (1e30 is as good as a number to the
// reader): such a piece goes back to where the layer set puts it, a whole part keeping its pieces
// together, a piece off the field alone leaving its part; the rest stays where it was saved. In
// both orders of load and first show.
TEST_F(PuzzleTest, SavedPlacesOffTheFieldGoBackToTheirStartPlaces)
{
    auto piece = [](int32_t n, const std::string& x, const std::string& y, const std::string& start = "") {
        char name[16];
        std::snprintf(name, sizeof(name), "parts/%02d", n);
        const std::string sx = start.empty() ? std::to_string(260 + 80 * ((n - 1) % 2)) : start;
        const std::string sy = std::to_string(200 + 80 * ((n - 1) / 2));
        return std::string("<P name=\"") + name + "\" start_x=\"" + sx + "\" start_y=\"" + sy + "\" x=\"" + x +
               "\" y=\"" + y + "\"/>";
    };
    auto part = [](const std::string& x, const std::string& y, bool complete, const std::string& pieces) {
        return "<Part x=\"" + x + "\" y=\"" + y + "\" is_complete=\"" + (complete ? "1" : "0") + "\">" + pieces +
               "</Part>";
    };
    struct Case
    {
        std::string name;
        std::string parts;
        // For each piece number: where its picture lands in the field (relative to the field's
        // corner, which the test adds), or the true place when `home` lists it.
        std::map<int32_t, Point> saved;
        std::vector<int32_t> home;
        // Piece groups after the load, in list order.
        std::vector<std::vector<std::string>> groups;
    };
    const std::string anchor = part("70", "110", true, piece(1, "0", "0"));
    const Case cases[] = {
        {"an offset of 1e30", anchor + part("30", "40", false, piece(2, "1e30", "0")) +
                                  part("30", "200", false, piece(3, "0", "0")),
         {{1, Point(70, 110)}, {3, Point(30, 200)}}, {2}, {{"parts/01"}, {"parts/03"}, {"parts/02"}}},
        {"a part beyond the int range", anchor + part("99999999999", "5", false, piece(3, "0", "0")),
         {{1, Point(70, 110)}}, {3}, {{"parts/01"}, {"parts/03"}}},
        {"a part a screen away", anchor + part("-3000", "40", false, piece(4, "0.5", "0.5")), {{1, Point(70, 110)}},
         {4}, {{"parts/01"}, {"parts/04"}}},
        {"a start and offset of 1e30", anchor + part("30", "40", false, piece(2, "1e30", "0", "1e30")),
         {{1, Point(70, 110)}}, {2}, {{"parts/01"}, {"parts/02"}}},
        {"one piece of a group off", part("70", "110", true, piece(1, "0", "0") + piece(2, "80", "-1e30")),
         {{1, Point(70, 110)}}, {2}, {{"parts/01"}, {"parts/02"}}},
        {"a whole group off", part("5000", "5000", true, piece(1, "0", "0") + piece(3, "0", "80")), {}, {1, 3},
         {{"parts/01", "parts/03"}}},
        {"a whole group beyond the int range",
         part("99999999999", "-99999999999", true, piece(1, "0", "0") + piece(2, "80", "0")), {}, {1, 2},
         {{"parts/01", "parts/02"}}},
    };
    LoadMg2Room();
    for (bool loadFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (loadFirst ? ", loaded before the first show" : ""));
            auto* puzzle = dynamic_cast<QstFieldPuzzle*>(
                ReloadWithState(StateXml("puz", "skip_time=\"0\" tutor=\"1\"", "<Parts>" + c.parts + "</Parts>"),
                                loadFirst)
                    ->FindField("puz"));
            ASSERT_NE(puzzle, nullptr);
            EXPECT_TRUE(puzzle->mLoaded);
            std::vector<std::vector<std::string>> groups;
            for (Part* part : puzzle->mParts) {
                groups.push_back(PieceNames(part));
                EXPECT_TRUE(puzzle->HasChild(part));
            }
            EXPECT_EQ(groups, c.groups);
            for (int32_t n = 1; n <= 4; ++n) {
                Part* part = PartOf(puzzle, n);
                if (!part)
                    continue;
                SCOPED_TRACE(n);
                const PartPiece* at = nullptr;
                for (const PartPiece& p : part->mPieces)
                    if (p.mLayer == puzzle->mPartLayers[static_cast<size_t>(n - 1)])
                        at = &p;
                ASSERT_NE(at, nullptr);
                const Point place(part->mX + static_cast<int32_t>(at->mLayer->mX),
                                  part->mY + static_cast<int32_t>(at->mLayer->mY));
                if (std::find(c.home.begin(), c.home.end(), n) != c.home.end()) {
                    EXPECT_EQ(place, TruePlace(puzzle, n));
                    // Its anchor agrees with the picture's again.
                    EXPECT_EQ(at->mStartX, 260.0f + 80.0f * static_cast<float>((n - 1) % 2));
                    // Loose pieces stay takeable; only the anchor's is in place for good.
                    EXPECT_EQ(part->mComplete, part->mPieces.front().mName == "parts/01");
                    EXPECT_EQ(part->mDragEnabled, !part->mComplete);
                } else if (c.saved.count(n)) {
                    EXPECT_EQ(place, c.saved.at(n));
                }
                EXPECT_GT(part->mWidth, 0);
                EXPECT_LE(part->mWidth, 160);
                EXPECT_LE(part->mHeight, 160);
            }
            Step();
        }
    }
}

// A save whose parts are all loose (or none) could be won only by skipping: the puzzle starts
// afresh from the scene's parts instead, and says so.
TEST_F(PuzzleTest, ASaveWithoutACompletePartStartsAfresh)
{
    auto p = [](const std::string& name, const std::string& complete) {
        return "<Part x=\"5\" y=\"6\" is_complete=\"" + complete + "\"><P name=\"" + name +
               "\" start_x=\"0\" start_y=\"0\" x=\"0\" y=\"0\"/></Part>";
    };
    const std::string cases[] = {
        "<Parts/>",
        "<Parts>" + p("parts/02", "0") + p("parts/01", "0") + "</Parts>",
        "<Parts>" + p("parts/09", "1") + p("parts/03", "0") + "</Parts>",
    };
    LoadMg2Room();
    for (bool loadFirst : {false, true}) {
        for (const std::string& parts : cases) {
            SCOPED_TRACE(parts + (loadFirst ? ", loaded before the first show" : ""));
            mLog.clear();
            auto* puzzle = dynamic_cast<QstFieldPuzzle*>(
                ReloadWithState(StateXml("puz", "skip_time=\"0\" tutor=\"1\"", parts), loadFirst)->FindField("puz"));
            ASSERT_NE(puzzle, nullptr);
            EXPECT_FALSE(puzzle->mLoaded);
            EXPECT_EQ(LogCount("Puzzle \"puz\": saved parts hold no complete part; the puzzle starts afresh"), 1)
                << mLog;
            ASSERT_EQ(puzzle->mParts.size(), 4u);
            const Rect area(560 + 20 - puzzle->mX, 140 + 20 - puzzle->mY, 180, 360);
            for (int32_t n = 1; n <= 4; ++n) {
                Part* part = PartOf(puzzle, n);
                ASSERT_NE(part, nullptr) << n;
                EXPECT_EQ(part->mPieces.size(), 1u);
                EXPECT_EQ(part->mComplete, n == 1);
                if (n == 1) {
                    EXPECT_EQ(Point(part->mX, part->mY), TruePlace(puzzle, 1));
                    continue;
                }
                // Scattered over the tray as on a first opening.
                EXPECT_GE(part->mX, area.mX) << n;
                EXPECT_LE(part->mX, area.mX + area.mWidth - 80) << n;
                EXPECT_GE(part->mY, area.mY) << n;
                EXPECT_LE(part->mY, area.mY + area.mHeight - 80) << n;
                EXPECT_EQ(part->mPieces.front().mLayer->mX, 0.0f) << n;
            }
            Step();
        }
    }
}
