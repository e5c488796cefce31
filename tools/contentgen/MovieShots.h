// The shots the sample movies show (MovieArt.h): each a picture of what happens while its subtitles
// run, painted in broad shapes so it keeps a few thousand rectangles.
//   moor_dusk      the moor at dusk, the old house far off on the ridge          (intro)
//   house_door     the house close by at night, its door open on a warm light    (intro)
//   gallery_dark   the gallery by moonlight, the great lantern cold on its table (intro)
//   letter_sheet   grandfather's letter by candlelight, its words readable        (letter)
//   door_unbarred  the gallery's door, its bar lifted, light beyond               (letter)
//   burner_flame   the old burner's flame on the workshop bench                   (flame)
//   stairs_down    the tower's winding stairs, the flame carried down in a lamp   (flame)
//   gallery_ready  the gallery, a small flame waiting on the great lantern        (flame)
//   lantern_lit    the house on the moor at night, its lantern blazing            (mov_22, final)
//   house_awake    the house close by, every window lit                           (mov_22)
#pragma once

#include "tools/contentgen/Paint.h"

#include <string>

namespace ContentGen {

struct Words;

// Paints the shot over the whole canvas; false with the reason in `why` for an unknown name or words
// the language lacks (`words` may be null for shots without words).
bool PaintShot(const std::string& name, Canvas& canvas, const Words* words, std::string& why);

} // namespace ContentGen
