/*
 * Turns a movie source into the timeline text the player reads. Lines are copied through
 * unchanged, except each "picture" line: that shot is painted by PaintShot on a canvas of the last
 * "size", then replaced by a comment line, a whole-picture paint of its commonest colour, and
 * rectangles for the rest. PictureRuns does the reduction: it cuts each row into runs of nearly
 * equal pixels, lets a run grow down while the run below starts at the same column with the same
 * width and a near colour, then drops the background's runs and sorts the others top to bottom.
 * The finished text is checked against the player's byte and line limits before it is written in
 * one piece.
 */
#include "tools/contentgen/MovieArt.h"

#include "tools/contentgen/Files.h"
#include "tools/contentgen/MovieShots.h"

#include "platform/flash/MovieFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace ContentGen {

namespace {

// The picture's pixels as 0xRRGGBB, over black where they are see-through.
std::vector<uint32_t> Pixels(const Canvas& canvas)
{
    // Flushing first puts any pending cairo drawing into the data read below.
    cairo_surface_flush(canvas.Surface());
    const uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    std::vector<uint32_t> pixels(static_cast<size_t>(canvas.Width()) * canvas.Height());
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            // Premultiplied over black: the channels are the colour shown.
            pixels[static_cast<size_t>(y) * canvas.Width() + x] =
                *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4) & 0xFFFFFF;
    return pixels;
}

// True when every one of the three channels differs by at most `tolerance`: with tolerance 6,
// 0x102030 against 0x162030 is near (red differs by 6), but 0x172030 is not.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

struct OpenRun
{
    PaintedRun run;
    uint32_t first; // the colour of its first row, which later rows must match
};

} // namespace

std::vector<PaintedRun> PictureRuns(const Canvas& canvas, int tolerance, uint32_t& background)
{
    const int w = canvas.Width(), h = canvas.Height();
    const std::vector<uint32_t> pixels = Pixels(canvas);
    std::vector<PaintedRun> done;
    // The runs still growing down, by their left edge.
    std::map<int, OpenRun> open;
    for (int y = 0; y < h; ++y) {
        std::map<int, OpenRun> next;
        for (int x = 0; x < w;) {
            const uint32_t first = pixels[static_cast<size_t>(y) * w + x];
            long sum[3] = {0, 0, 0};
            int end = x;
            // Each pixel is compared with the run's first pixel, not its running mean, so the
            // colours in one run stay within `tolerance` of where it began. The first pixel always
            // matches itself, so n is at least 1 and the divisions below never divide by zero.
            while (end < w && Near(pixels[static_cast<size_t>(y) * w + end], first, tolerance)) {
                const uint32_t p = pixels[static_cast<size_t>(y) * w + end];
                sum[0] += p >> 16 & 0xFF;
                sum[1] += p >> 8 & 0xFF;
                sum[2] += p & 0xFF;
                ++end;
            }
            const int n = end - x;
            // Rounded mean per channel: reds 10 and 13 give (23 + 1) / 2 = 12.
            const uint32_t mean = static_cast<uint32_t>((sum[0] + n / 2) / n) << 16 |
                                  static_cast<uint32_t>((sum[1] + n / 2) / n) << 8 |
                                  static_cast<uint32_t>((sum[2] + n / 2) / n);
            // A run continues the one above only if it starts at the same x, has the same width,
            // and its mean is near that rectangle's first-row colour. The rectangle keeps its
            // first row's colour, so a slow fade can only grow a rectangle until it drifts past
            // `tolerance`.
            auto above = open.find(x);
            if (above != open.end() && above->second.run.width == n &&
                Near(mean, above->second.first, tolerance)) {
                ++above->second.run.height;
                next.emplace(x, above->second);
                open.erase(above);
            } else {
                next.emplace(x, OpenRun{{mean, x, y, n, 1}, mean});
            }
            x = end;
        }
        // Open runs that no run on this row continued are finished here.
        for (auto& [left, run] : open)
            done.push_back(run.run);
        open.swap(next);
    }
    for (auto& [left, run] : open)
        done.push_back(run.run);
    // The commonest colour by area is painted whole first; its runs need no line of their own.
    std::map<uint32_t, long> area;
    for (const PaintedRun& run : done)
        area[run.colour] += static_cast<long>(run.width) * run.height;
    // On a tie, max_element keeps the first maximum, which is the lowest colour value because the
    // map is ordered.
    background = std::max_element(area.begin(), area.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                 })->first;
    std::vector<PaintedRun> runs;
    for (const PaintedRun& run : done)
        if (run.colour != background)
            runs.push_back(run);
    // Rows from the top, then left to right within a row.
    std::sort(runs.begin(), runs.end(),
              [](const PaintedRun& a, const PaintedRun& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return runs;
}

bool WriteMovie(const std::string& sourcePath, const std::string& outPath, const Words* words)
{
    std::ifstream in(sourcePath);
    if (!in) {
        std::fprintf(stderr, "pavo_contentgen: cannot read %s\n", sourcePath.c_str());
        return false;
    }
    std::string out;
    int width = 0, height = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Drops the carriage return left by CRLF sources, so the command and field parsing sees
        // clean text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::string command;
        fields >> command;
        // The size line itself is still copied to the output below; it only sets the canvas size
        // for later pictures.
        if (command == "size")
            fields >> width >> height;
        if (command != "picture") {
            out += line + "\n";
            continue;
        }
        std::string shot, withWords;
        fields >> shot >> withWords;
        auto fail = [&](const std::string& what) {
            std::fprintf(stderr, "%s:%d: %s\n", sourcePath.c_str(), number, what.c_str());
            return false;
        };
        // Reports the line through `fail` and returns false from WriteMovie itself.
        if (width <= 0 || height <= 0)
            return fail("a picture before the movie's size");
        Canvas canvas(width, height);
        std::string why;
        // Only a picture marked "words" is given the language: one without the mark is the same in all.
        if (!withWords.empty() && withWords != "words")
            return fail("expected \"picture <shot> [words]\"");
        if (!PaintShot(shot, canvas, withWords.empty() ? nullptr : words, why))
            return fail("picture " + shot + ": " + why);
        uint32_t background = 0;
        // Nearly equal neighbours share a rectangle: on a 16-bit screen they are one colour anyway.
        const std::vector<PaintedRun> runs = PictureRuns(canvas, 6, background);
        char buffer[64];
        // The background paint has no rectangle, so it covers the whole picture and comes before
        // its runs.
        std::snprintf(buffer, sizeof buffer, "paint %06x\n", background);
        out += "# " + shot + "\n" + buffer;
        for (const PaintedRun& run : runs) {
            std::snprintf(buffer, sizeof buffer, "paint %06x %d %d %d %d\n", run.colour, run.x, run.y,
                          run.width, run.height);
            out += buffer;
        }
    }
    // What the player would refuse to read must not ship.
    const size_t lines = static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
    if (out.size() > Pavo::Flash::kMaxTimelineBytes || lines > Pavo::Flash::kMaxTimelineLines) {
        std::fprintf(stderr,
                     "%s: %zu bytes in %zu lines, more than a movie may hold (%zu bytes, %zu lines)\n",
                     sourcePath.c_str(), out.size(), lines, Pavo::Flash::kMaxTimelineBytes,
                     Pavo::Flash::kMaxTimelineLines);
        return false;
    }
    return WriteWholeFile(outPath, out);
}

} // namespace ContentGen
