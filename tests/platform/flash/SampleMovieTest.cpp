// The sample movies of the program folder read, send only the movie board's commands, and play
// to their "end" when the host resumes each subtitle as the board does.
#include "platform/flash/MoviePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Pavo::Flash;

namespace {

class BoardLikeHost : public MoviePlayer::Listener
{
public:
    MoviePlayer* player = nullptr;
    uint32_t now = 0;
    std::vector<std::string> commands;
    void OnMovieCommand(const std::string& command, const std::string&) override
    {
        commands.push_back(command);
        if (command == "next")
            resumeAt = now + 2000; // the subtitle's display time
    }
    void OnPictureChanged(const PaintedRect*) override {}
    uint32_t resumeAt = 0;
};

} // namespace

TEST(SampleMovies, PlayToTheirEndWithTheBoardsCommandsOnly)
{
    const std::set<std::string> known = {"next", "sound", "ambient", "end"};
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PAVO_GAME_DIR) + "/res/movies")) {
        ++count;
        Movie movie;
        std::string reason;
        ASSERT_TRUE(LoadMovieFile(entry.path().string(), movie, reason)) << entry.path() << ": " << reason;
        BoardLikeHost host;
        MoviePlayer player(&host);
        host.player = &player;
        player.Load(movie, 0);
        player.Play(0);
        for (int i = 0; i < 12000 && player.Poll(host.now); ++i) {
            host.now += 10;
            if (host.resumeAt && host.now >= host.resumeAt) {
                host.resumeAt = 0;
                player.SetVariable("myPlay", "1", host.now);
            }
        }
        ASSERT_FALSE(host.commands.empty()) << entry.path();
        EXPECT_EQ(host.commands.back(), "end") << entry.path();
        for (const std::string& c : host.commands)
            EXPECT_TRUE(known.count(c)) << entry.path() << ": " << c;
        EXPECT_TRUE(player.HasEnded());
    }
    EXPECT_GE(count, 3);
}
