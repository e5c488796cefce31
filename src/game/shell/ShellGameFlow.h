// The game flow scripts reach through QstGameFlow: scene, movie and hidden-object boards, and the
// player's progress. GameApp installs it at start-up; tests install it the same way.
#pragma once

#include "src/game/quest/actions/QstGameFlow.h"

namespace Pavo {

class ShellGameFlow : public QstGameFlow
{
public:
    void ShowScene(const std::string& sceneName, QstScene* fadeFrom) override;
    void ShowMovie(const std::string& movieName, const QstMovieParams& params) override;
    bool ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData& record) override;
    void AddProgress() override;
    void SaveStep() override;

    // The process's one, installed with QstGameFlow::Set.
    static void Install();
};

} // namespace Pavo
