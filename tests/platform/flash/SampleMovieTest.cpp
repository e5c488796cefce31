// The sample movies of the program folder read, send only the movie board's commands, and play
// to their "end" when the host resumes each subtitle as the board does; their pictures show what
// they were painted to show.
#include "platform/flash/MoviePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

namespace {

// The picture a movie shows once its first steps have run, as RGB pixels of its size.
struct MovieFrame
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

MovieFrame FirstPicture(const std::string& path)
{
    Movie movie;
    std::string reason;
    EXPECT_TRUE(LoadMovieFile(path, movie, reason)) << path << ": " << reason;
    BoardLikeHost host;
    MoviePlayer player(&host);
    player.Load(movie, 0);
    player.Play(0);
    player.Poll(0);
    MovieFrame frame;
    frame.width = movie.width;
    frame.height = movie.height;
    const Picture& picture = player.GetPicture();
    EXPECT_TRUE(picture.background.has_value()) << path;
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, picture.background.value_or(0));
    for (const PaintedRect& r : picture.rects)
        for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, frame.height); ++y)
            for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, frame.width); ++x)
                frame.pixels[static_cast<size_t>(y) * frame.width + x] = r.color;
    return frame;
}

// The sum of the channels, the median of the 3 x 3 pixels round the point: a 2-pixel star does not
// count.
int Brightness(const MovieFrame& frame, double fx, double fy)
{
    const int32_t cx = std::clamp(static_cast<int32_t>(fx), 1, frame.width - 2);
    const int32_t cy = std::clamp(static_cast<int32_t>(fy), 1, frame.height - 2);
    std::vector<int> sums;
    for (int32_t y = cy - 1; y <= cy + 1; ++y)
        for (int32_t x = cx - 1; x <= cx + 1; ++x) {
            const uint32_t c = frame.At(x, y);
            sums.push_back(static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)));
        }
    std::nth_element(sums.begin(), sums.begin() + 4, sums.end());
    return sums[4];
}

} // namespace

// The ending's lit lantern throws rays over the sky: each ray rising from it runs on out of the
// frame, none stops short in mid-sky. The lantern room is found as the largest patch of its light;
// a ray at some radius is lit where the picture is brighter along the direction than a little to
// either side of it.
TEST(SampleMovies, TheLanternsRaysLeaveTheFrame)
{
    for (const char* name : {"final", "mov_22"}) {
        SCOPED_TRACE(name);
        const MovieFrame frame = FirstPicture(std::string(PAVO_GAME_DIR) + "/res/movies/" + name + ".dat");
        ASSERT_GT(frame.width, 0);
        ASSERT_GT(frame.height, 0);

        // The lantern room: the largest 4-connected patch of the lantern's pale yellow.
        auto lanternLight = [&](int32_t x, int32_t y) {
            const uint32_t c = frame.At(x, y);
            return (c >> 16 & 0xFF) >= 0xF0 && (c >> 8 & 0xFF) >= 0xD8 && (c & 0xFF) >= 0x88 && (c & 0xFF) <= 0xB8;
        };
        std::vector<uint8_t> seen(frame.pixels.size(), 0);
        double lx = 0, ly = 0;
        size_t largest = 0;
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x) {
                if (seen[static_cast<size_t>(y) * frame.width + x] || !lanternLight(x, y))
                    continue;
                std::vector<std::pair<int32_t, int32_t>> todo = {{x, y}};
                seen[static_cast<size_t>(y) * frame.width + x] = 1;
                double sumX = 0, sumY = 0;
                size_t count = 0;
                while (!todo.empty()) {
                    const auto [px, py] = todo.back();
                    todo.pop_back();
                    sumX += px + 0.5;
                    sumY += py + 0.5;
                    ++count;
                    for (const auto& [nx, ny] : {std::pair(px - 1, py), std::pair(px + 1, py), std::pair(px, py - 1),
                                                 std::pair(px, py + 1)}) {
                        if (nx < 0 || ny < 0 || nx >= frame.width || ny >= frame.height)
                            continue;
                        uint8_t& mark = seen[static_cast<size_t>(ny) * frame.width + nx];
                        if (!mark && lanternLight(nx, ny)) {
                            mark = 1;
                            todo.emplace_back(nx, ny);
                        }
                    }
                }
                if (count > largest) {
                    largest = count;
                    lx = sumX / static_cast<double>(count);
                    ly = sumY / static_cast<double>(count);
                }
            }
        ASSERT_GE(largest, 100u) << "no lit lantern room";

        // Lit: brighter along the direction than 0.12 radians to either side, by more than the
        // sky changes over that distance.
        constexpr double kSide = 0.12;
        constexpr int kLit = 24;
        auto lit = [&](double angle, double radius) {
            auto at = [&](double a) {
                return Brightness(frame, lx + std::cos(a) * radius, ly + std::sin(a) * radius);
            };
            return at(angle) - std::max(at(angle - kSide), at(angle + kSide)) > kLit;
        };
        auto inside = [&](double x, double y) { return x >= 0 && y >= 0 && x < frame.width && y < frame.height; };

        // The rays above the lantern, found on a circle past its glow: the middle of each lit arc.
        // Above the lantern there is only sky: no ridge or roof comes in front of a ray there.
        constexpr double kFound = 280;
        constexpr double kStep = M_PI / 1800;
        std::vector<double> rays;
        double arcStart = -1;
        for (double a = M_PI + 0.1; a <= 2 * M_PI - 0.1; a += kStep) {
            const bool on = inside(lx + std::cos(a) * kFound, ly + std::sin(a) * kFound) && lit(a, kFound);
            if (on && arcStart < 0)
                arcStart = a;
            if (!on && arcStart >= 0) {
                rays.push_back((arcStart + a - kStep) / 2);
                arcStart = -1;
            }
        }
        ASSERT_GE(rays.size(), 4u) << "the rays above the lantern at (" << lx << ", " << ly << ")";

        for (const double a : rays) {
            // The last whole pixel along the ray's middle before it leaves the frame.
            double edge = kFound;
            while (inside(lx + std::cos(a) * (edge + 1), ly + std::sin(a) * (edge + 1)))
                edge += 1;
            for (double radius = kFound; radius <= edge - 2; radius += 4)
                if (!lit(a, radius)) {
                    ADD_FAILURE() << "the ray at " << a * 180 / M_PI << " degrees ends at ("
                                  << static_cast<int>(lx + std::cos(a) * radius) << ", "
                                  << static_cast<int>(ly + std::sin(a) * radius) << "), "
                                  << static_cast<int>(edge - radius) << " pixels short of the frame's edge";
                    break;
                }
        }
    }
}
