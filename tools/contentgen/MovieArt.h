// The movies' pictures. A movie source is the game's timeline ("lanternmoor-movie 1", see the Flash
// stand-in's README) with one more line, "picture <shot> [words]", which the generator replaces by
// the paint lines of that shot (MovieShots.h): the picture is painted with cairo at the movie's size and
// written as a whole-picture paint of its commonest colour and rectangles of the rest, each rectangle a run
// of nearly equal pixels of one row, run on down the rows below while they match. Words on a picture (the
// letter's text) come from the language table: a picture marked "words" is given the language, so a movie
// with one is written per language.
#pragma once

#include "tools/contentgen/Paint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ContentGen {

struct Words;

struct PaintedRun
{
    uint32_t colour = 0; // 0xRRGGBB
    int x = 0, y = 0, width = 0, height = 0;
};

// The picture as a background colour and rectangles over it (none of the background's colour), in
// rows from the top. Neighbouring pixels whose channels differ from a run's first by at most
// `tolerance` join it and take its mean colour.
std::vector<PaintedRun> PictureRuns(const Canvas& canvas, int tolerance, uint32_t& background);

// Writes `outPath` from the movie source; false with the file and line on stderr on an unknown shot,
// a picture before the size line, words missing from the language, or a file that cannot be
// written. `words` may be null for a movie whose shots carry no words.
bool WriteMovie(const std::string& sourcePath, const std::string& outPath, const Words* words);

} // namespace ContentGen
