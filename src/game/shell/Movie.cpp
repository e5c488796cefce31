#include "src/game/shell/Movie.h"

#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/StepTowards.h"
#include "src/AmbientSound.h"
#include "src/GameApp.h"
#include "src/Profiles.h"
#include "src/Sounds.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/Scenario.h"
#include "src/game/quest/actions/QstActor.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/SavePoints.h"


namespace Pavo {

namespace {

constexpr int32_t kMovieWidth = 1025;
constexpr int32_t kMovieHeight = 576;
constexpr int32_t kStripHeight = 10;
constexpr int32_t kKeyEscape = 27;
// Holding the mouse runs the movie and the subtitle time this much faster.
constexpr float kFastFactor = 4.0f;
// The movies that end the game.
const char* const kLastMovie = "mov_22";
const char* const kFinalMovie = "final";

// A scene named by outside data (the profile, a movie's parameters) is taken from the store only
// when its name is a plain file name; the store would otherwise make a scene for any text.
QstScene* SceneFromStore(const std::string& name)
{
    if (!QstScene::IsPlainSceneName(name)) {
        PLOG_ERROR("Movie: scene name refused: \"%s\"", name.c_str());
        return nullptr;
    }
    return QstGameControllerScene::Instance()->GetScene(name);
}

} // namespace

const char* const Movie::kMovieFolder = "res\\movies\\";
Rect Movie::sSubtitleRect;

Movie::Movie(const std::string& name) : GameBase(false, name), mMovieFile(kMovieFolder + name + ".dat")
{
    mTakesFocusOnClick = true;
    ReadGameIni();
}

Movie::~Movie()
{
    for (AmbientSoundSet* set : {mAmbientSet1, mAmbientSet2}) {
        if (set) {
            StopAmbientSoundSet(set);
            ReleaseAmbientSoundSet(set);
        }
    }
    mAmbientSet1 = nullptr;
    mAmbientSet2 = nullptr;
    if (mFlashWidget) {
        if (mFlashWidget->mParent)
            mFlashWidget->mParent->RemoveChild(mFlashWidget);
        delete mFlashWidget;
        mFlashWidget = nullptr;
    }
}

void Movie::SetMovieParams(const MovieParams& params)
{
    mParams.Assign(params);
    RecordMovieAsPlace(mName, mParams);
    if (QstScene* scene = SceneFromStore(mParams.mReturnScene))
        mMusicId = scene->GetCluster();
}

void Movie::Finish()
{
    if (mFinished)
        return;
    if (gGameApp && gGameApp->mNextBoard == this) {
        // A short or unplayable movie ends while the switch into it still runs. Led on now, its return
        // board would wait behind that switch and its end's actions would run in the scene left: it
        // ends once shown, as a movie that played (Tick).
        if (!mEndOnceShown)
            PLOG_INFO("Movie \"%s\" ended before its transition did: it ends once shown", mName.c_str());
        mEndOnceShown = true;
        return;
    }
    mFinished = true;
    PLOG_INFO("Movie \"%s\" finished", mName.c_str());
    if (mName == kLastMovie) {
        GameControllerCommon::Instance()->GetPlayerInfo()->mGameComplete = true;
        // The end of the story is a step of its own: a restart after it plays the final movie.
        RequestSavePoint();
        ShowCredits();
        return;
    }
    if (mName == kFinalMovie) {
        ShowMainMenu();
        return;
    }
    Scenario::Instance()->GoToLevel(mParams.mReturnScene);
    if (mParams.mAction.empty())
        return;
    // The action may switch boards again; that switch is queued behind the one just asked for. What
    // it writes for the player goes where the movie returns them.
    QstScene* scene = SceneFromStore(mParams.mActionScene);
    if (!scene)
        return;
    ReturningPlayerTo returning(SceneFromStore(mParams.mReturnScene));
    scene->DoCreateAction(mParams.mItem, mParams.mAction, true, true);
}

bool Movie::HasEndToCome() const
{
    return !mFinished;
}

void Movie::Init()
{
    GameBase::Init();
    mFlashWidget = new FlashWidget(this);
    // Truncating division: a board narrower than the movie puts it at a negative x.
    mFlashWidget->SetBounds((mWidth - kMovieWidth) / 2, (mHeight - kMovieHeight) / 2, kMovieWidth, kMovieHeight);
    // Clicks go to the board, which speeds the movie up while the button is held.
    mFlashWidget->mMouseVisible = false;
    AddChild(mFlashWidget);
    mFlashWidget->LoadMovie(mMovieFile);
}

std::string Movie::GetBoardId()
{
    return "Movie";
}

std::string Movie::GetMusicId()
{
    return mMusicId;
}

void Movie::OnTransitionDone()
{
    GameBase::OnTransitionDone();
    mTransitionDone = true;
    if (AmbientSoundSet* set = ActiveSet()) {
        LoadAmbientSetSounds(set);
        StartAmbientSoundSet(set);
    }
}

void Movie::OnAttachedToManager(WidgetManager* manager)
{
    GameBase::OnAttachedToManager(manager);
    if (mTransitionDone && ActiveSet())
        StartAmbientSoundSet(ActiveSet());
}

void Movie::OnDetachedFromManager(WidgetManager* manager)
{
    GameBase::OnDetachedFromManager(manager);
    if (ActiveSet())
        StopAmbientSoundSet(ActiveSet());
}

void Movie::Tick(float frameTime)
{
    GameBase::Tick(frameTime);
    if (mEndOnceShown && gGameApp && gGameApp->mBoard == this && !gGameApp->IsSwitchingBoards()) {
        mEndOnceShown = false;
        Finish();
    }
    const float step = mFast ? frameTime * kFastFactor : frameTime;
    StepTowards(mSubtitleTimer, step, 0.0f);
    if (mSubtitleTimer == 0.0f && mResumePending) {
        mResumePending = false;
        if (mFlashWidget)
            mFlashWidget->SetFlashVariable("myPlay", "1");
    }
    for (AmbientSoundSet* set : {mAmbientSet1, mAmbientSet2})
        if (set)
            UpdateAmbientSoundSet(set, frameTime);
}

void Movie::CreateHud() {}

void Movie::OnLeaveLevel() {}

void Movie::OnMovieEnded(int32_t) {}

void Movie::OnKeyDown(int32_t key)
{
    if (key == kKeyEscape) {
        Finish();
        return;
    }
    GameBase::OnKeyDown(key);
}

void Movie::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count)
{
    GameBase::OnMouseButtonDown(x, y, button, count);
    mFast = true;
    if (mFlashWidget)
        mFlashWidget->SetFlashVariable("_root.speed", "fast");
}

void Movie::OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count)
{
    GameBase::OnMouseButtonUp(x, y, button, count);
    mFast = false;
    if (mFlashWidget)
        mFlashWidget->SetFlashVariable("_root.speed", "normal");
}

void Movie::Draw(Graphics& graphics)
{
    graphics.mColor = Color(0, 0, 0, 255);
    graphics.FillRectangle(0, 0, mWidth, mHeight);
}

void Movie::DrawAfterChildren(Graphics& graphics)
{
    GameBase::DrawAfterChildren(graphics);
    if (mFlashWidget) {
        graphics.mColor = Color(0, 0, 0, 255);
        graphics.FillRectangle(0, mFlashWidget->mY + mFlashWidget->mHeight - 1, mWidth, kStripHeight);
    }
    if (mSubtitleTimer > 0.0f && FONT_CORBEL) {
        graphics.mColor = Color(255, 255, 255, 255);
        graphics.mFont = FONT_CORBEL;
        graphics.WriteWrappedText(mSubtitleText, sSubtitleRect, -1, -1, nullptr);
    }
}

} // namespace Pavo
