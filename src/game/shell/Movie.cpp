#include "src/game/shell/Movie.h"

#include "framework/log/ProcessLog.h"
#include "framework/widgets/FlashWidget.h"

namespace Pavo {

const char* const Movie::kMovieFolder = "res\\movies\\";
Rect Movie::sSubtitleRect;

Movie::Movie(const std::string& name) : GameBase(false, name), mMovieFile(kMovieFolder + name + ".dat") {}

Movie::~Movie() = default;

void Movie::SetMovieParams(const MovieParams& params)
{
    mParams.Assign(params);
}

void Movie::Finish()
{
    if (mFinished)
        return;
    mFinished = true;
    PLOG_INFO("Movie \"%s\" finished", mName.c_str());
}

void Movie::Init()
{
    GameBase::Init();
}

std::string Movie::GetBoardId()
{
    return "Movie";
}

std::string Movie::GetMusicId()
{
    return mMusicId;
}

void Movie::OnTransitionDone() { mTransitionDone = true; }
void Movie::Tick(float) {}
void Movie::CreateHud() {}
void Movie::OnLeaveLevel() {}
void Movie::OnKeyDown(int32_t key) { if (key == 27) Finish(); }
void Movie::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t) {}
void Movie::OnMouseButtonUp(int32_t, int32_t, int32_t, int32_t) {}
void Movie::Draw(Graphics&) {}
void Movie::DrawAfterChildren(Graphics&) {}
void Movie::OnAttachedToManager(WidgetManager* manager) { GameBase::OnAttachedToManager(manager); }
void Movie::OnDetachedFromManager(WidgetManager* manager) { GameBase::OnDetachedFromManager(manager); }
void Movie::OnMovieEnded(int32_t) {}
void Movie::OnMovieCommand(int32_t, const std::string& command, const std::string&)
{
    if (command == "end")
        Finish();
}
void Movie::SwitchAmbient(const std::string&) {}
void Movie::ShowSubtitle(int32_t) {}

} // namespace Pavo
