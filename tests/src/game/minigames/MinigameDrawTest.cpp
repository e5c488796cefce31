// The games' drawing against the same images drawn by Graphics directly: the safe's lit digits and
// turned dial, the buro's lit and pressed buttons and turning plate, the door lock's round part,
// rings, arrow and hairpin; and the dial's turn lands its top on the digit's button.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "framework/widgets/StepTowards.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

// Fixture that renders a minigame through its own Draw and compares it, pixel by pixel, with a
// reference built from Graphics calls the test writes out by hand.
class MinigameDrawTest : public MinigameHarness
{
protected:
    // The field's own layers as a plain field draws them, then `extra` in field coordinates.
    std::vector<uint32_t> Reference(QstField* field, const std::function<void(Graphics&)>& extra)
    {
        MemoryImage screen;
        QuestTest::Fill(screen, 1024, 768, 0xff000000u);
        Graphics g(&screen);
        // The same translation DrawField applies, so `extra` draws in field coordinates and both
        // images line up.
        g.mTransX += static_cast<float>(field->mX);
        g.mTransY += static_cast<float>(field->mY);
        // Calls the base class's Draw explicitly, bypassing the minigame's override, so the
        // reference holds only the plain layers and `extra` adds what the game should add.
        field->QstField::Draw(g);
        extra(g);
        return QuestTest::Pixels(screen);
    }
    std::vector<uint32_t> Drawn(QstField* field)
    {
        MemoryImage screen;
        DrawField(field, screen);
        return QuestTest::Pixels(screen);
    }
    static void Lit(Graphics& g, const QstFieldMinigame* field, const MinigameLayer* layer, float alpha)
    {
        g.SaveState();
        g.mColorizeImages = true;
        g.mColor = Color::WithAlpha(Color::White, alpha);
        // The layer's position is in screen space, so the field origin is subtracted because of
        // the translation; the int cast drops the fraction of the float position.
        g.DrawImageAt(layer->mImage, static_cast<int32_t>(layer->mX) - field->mX, static_cast<int32_t>(layer->mY) - field->mY);
        g.RestoreState();
    }
    static size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        size_t n = 0;
        // Both images are 1024 x 768, so the bound on both sizes never cuts the comparison short
        // here.
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
};

} // namespace

TEST_F(MinigameDrawTest, SafeDrawsItsLitDigitsAndTheDialTurnedOntoTheDigit)
{
    LoadRoom();
    auto* safe = Open<QstFieldSeif>("safe");
    CloseTutorial();
    // Digits 2 and 6 are queued; the dial turns to each target in turn.
    ClickLayer(safe->mDigitButtons[2].mLayer);
    ClickLayer(safe->mDigitButtons[6].mLayer);
    Steps(20);
    // One target left and the angle equal to it means the dial has reached the last digit.
    ASSERT_TRUE(StepUntil([&] { return safe->mTargets.size() == 1 && safe->mAngle == safe->mTargets.front(); }));
    Steps(10);
    const std::vector<uint32_t> drawn = Drawn(safe);
    // The reference reads mGlow and mAngle after Drawn with no step between, so both images use
    // the same values.
    const std::vector<uint32_t> reference = Reference(safe, [&](Graphics& g) {
        for (int d : {2, 6})
            Lit(g, safe, safe->mDigitButtons[d].mLayer, safe->mDigitButtons[d].mGlow);
        const MinigameLayer* dial = safe->mDial;
        // The dial turns about its own centre, using float half sizes.
        g.DrawImageRotatedAbout(dial->mImage, dial->mX - safe->mX, dial->mY - safe->mY, dial->Width() / 2.0f,
                                dial->Height() / 2.0f, nullptr, safe->mAngle);
    });
    EXPECT_EQ(Differences(drawn, reference), 0u);
    // The dial's light half is its left one: turned toward digit 6 (below left, +144 degrees) it lies
    // to the lower right of the centre, whatever the digit's exact angle.
    MemoryImage screen;
    DrawField(safe, screen);
    const Point centre = Centre(safe->mDial);
    // The two sample points mirror each other through the dial's centre, (+30,+15) against
    // (-30,-15).
    const uint32_t light = screen.GetPixelAt(centre.mX + 30, centre.mY + 15);
    const uint32_t dark = screen.GetPixelAt(centre.mX - 30, centre.mY - 15);
    // Only the low byte of each pixel is compared; the hex values are printed if the check fails.
    EXPECT_GT(light & 0xff, dark & 0xff) << std::hex << light << " " << dark;
}

TEST_F(MinigameDrawTest, BuroDrawsItsGlowsAndThePlateTurnedBackwards)
{
    LoadRoom();
    auto* buro = Open<QstFieldBuro>("buro");
    CloseTutorial();
    // Each button is clicked at the centre of its lit layer, with three steps between clicks.
    for (int number : {4, 2, 1, 3}) {
        const Point at = Centre(buro->mBuroButtons[number - 1].mLit);
        Click(at.mX, at.mY);
        Steps(3);
    }
    // Waits until the plate has turned far enough for its rotation to show in the image.
    ASSERT_TRUE(StepUntil([&] { return buro->mPlateAngle > 1.0f; }));
    const std::vector<uint32_t> drawn = Drawn(buro);
    const std::vector<uint32_t> reference = Reference(buro, [&](Graphics& g) {
        for (const QstFieldBuro::Button& button : buro->mBuroButtons) {
            // Buttons with zero glow are left out, because drawing them at alpha 0 would add
            // nothing.
            if (button.mHoverGlow != 0)
                Lit(g, buro, button.mLit, button.mHoverGlow);
            if (button.mPressGlow != 0)
                Lit(g, buro, button.mPut, button.mPressGlow);
        }
        const MinigameLayer* plate = buro->mPlate;
        // The position is truncated through int32, and the pivot uses integer halves of the
        // plate's size.
        g.DrawImageRotatedAbout(plate->mImage, static_cast<float>(static_cast<int32_t>(plate->mX) - buro->mX),
                                static_cast<float>(static_cast<int32_t>(plate->mY) - buro->mY),
                                static_cast<float>(plate->Width() / 2), static_cast<float>(plate->Height() / 2), nullptr,
                                -buro->mPlateAngle);
    });
    EXPECT_EQ(Differences(drawn, reference), 0u);
}

TEST_F(MinigameDrawTest, DoorLockDrawsItsFiveStepsInOrder)
{
    LoadRoom();
    auto* lock = Open<QstFieldDoorLock>("door_lock");
    CloseTutorial();
    Click(lock->mX + 60, lock->mY + 200);
    Steps(40);
    // The state is set by hand so that both images read the same fixed values; 0.7 of a step stays
    // below the arrow's clamp at two steps.
    lock->mMeter = 0.7f * QstFieldDoorLock::kStep;
    lock->FillRings();
    lock->mHairpinAngle = 0.4f;
    // The reference's +1 and -1 hairpin shift are the whole parts of these offsets (trunc 1.7 = 1,
    // trunc -1.2 = -1).
    lock->mShake.mOffsetX = 1.7f;
    lock->mShake.mOffsetY = -1.2f;
    const std::vector<uint32_t> drawn = Drawn(lock);
    const std::vector<uint32_t> reference = Reference(lock, [&](Graphics& g) {
        const float fx = static_cast<float>(lock->mX);
        const float fy = static_cast<float>(lock->mY);
        const MinigameLayer* round = lock->mRound;
        g.DrawImageRotatedAbout(round->mImage, std::trunc(round->mX - fx), std::trunc(round->mY - fy),
                                static_cast<float>(round->Width() / 2), static_cast<float>(round->Height() / 2), nullptr,
                                -lock->mRoundAngle);
        for (const QstFieldDoorLock::Ring& ring : lock->mRings) {
            // Empty rings are skipped.
            if (ring.mFill == 0)
                continue;
            g.SaveState();
            // Unlike Lit, this modulates the current colour without colorizing, so the ring keeps
            // its own colours and only fades by mFill.
            g.mColor = Color::Modulate(g.mColor, Color::WithAlpha(Color::White, ring.mFill));
            g.DrawImageAt(ring.mLayer->mImage, static_cast<int32_t>(ring.mLayer->mX - fx),
                          static_cast<int32_t>(ring.mLayer->mY - fy));
            g.RestoreState();
        }
        const MinigameLayer* pin = lock->mHairpin;
        const MinigameLayer* arrow = lock->mArrow;
        // The arrow turns about the hairpin's centre, expressed relative to the arrow's own
        // position.
        g.DrawImageRotatedAbout(arrow->mImage, std::trunc(arrow->mX - fx), std::trunc(arrow->mY - fy),
                                std::trunc(pin->Width() / 2 + pin->mX - arrow->mX),
                                std::trunc(pin->Height() / 2 + pin->mY - arrow->mY), nullptr,
                                -std::min(lock->mMeter, 2 * QstFieldDoorLock::kStep));
        g.DrawImageRotatedAbout(pin->mImage, std::trunc(pin->mX - fx + 1), std::trunc(pin->mY - fy - 1),
                                static_cast<float>(pin->Width() / 2), static_cast<float>(pin->Height() / 2), nullptr,
                                -lock->mHairpinAngle);
    });
    // A nonzero angle makes sure the round part's rotation, produced by the click and the steps,
    // actually appears in the comparison.
    EXPECT_NE(lock->mRoundAngle, 0.0f);
    EXPECT_NE(lock->mHairpinAngle, 0.0f);
    EXPECT_EQ(Differences(drawn, reference), 0u);
}
