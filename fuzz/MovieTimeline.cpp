// fuzz-libs: pavo_flash
// The movie reader on any bytes (a timeline, or whatever the first bytes claim), and a movie that
// reads is played for a while with the host setting variables as the movie board does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/flash/MovieFile.h"
#include "platform/flash/MoviePlayer.h"

using namespace Pavo::Flash;

namespace {

class Host : public MoviePlayer::Listener
{
public:
    MoviePlayer* player = nullptr;
    uint32_t now = 0;
    int commands = 0;
    void OnMovieCommand(const std::string& command, const std::string&) override
    {
        ++commands;
        if (command == "next")
            player->SetVariable("myPlay", "1", now);
    }
    void OnPictureChanged(const PaintedRect* rect) override
    {
        if (rect && (rect->width < 0 || rect->height < 0))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Movie movie;
    std::string reason;
    if (!ReadMovie(data, size, movie, reason)) {
        if (reason.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (movie.steps.empty() || movie.steps.back().op != MovieStep::END)
        std::abort(); // every movie ends
    Host host;
    MoviePlayer player(&host);
    host.player = &player;
    player.Load(movie, 0);
    player.Play(0);
    player.SetVariable("_root.speed", "fast", 0);
    for (int i = 0; i < 200 && !player.HasEnded(); ++i) {
        host.now += 50;
        player.Poll(host.now);
    }
    return 0;
}
