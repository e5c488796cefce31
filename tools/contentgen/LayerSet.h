// The layer-set writer: a readable description of a painted screen or scene becomes the folder
// the game reads as a layout, "layers.ini" plus one PNG per layer (named after the layer, "/"
// making subfolders). The same description gives the same bytes.
//
// Description, one entry a line ('#' starts a comment line, blank lines are skipped):
//   [name]                                 a section header, written as it stands
//   <layer> <x> <y> <depth> <look> <width> <height> [#rrggbb [#rrggbb]] [opacity=<0..255>]
//           [cutout=<layer>[,<layer>...]] [cut=x,y,w,h] [cell=c,r,cols,rows]
//           [words=<section>.<key> [ink=#rrggbb] [wordbox=x,y,w,h]]
//   raw <layer> <value text>               a key written as it stands, without a picture
// Looks: solid (flat colour), halves (left half first colour, right half second), track (a slider's
// rounded groove shaded from the first colour down to the second, outlined in the ink), fade (the
// colour at the top, clearing toward the bottom), panel (a
// painted board with shadow and grain), button (a rounded glossy button), frame (an ornamental
// border, hollow inside), wood (a grained wooden board, bevelled, outlined in the second colour),
// paper (parchment darkening toward its edges), glow (a soft round light), disc (a ball-shaded
// disc outlined in the second colour), backdrop (a whole-screen gradient from the first colour down
// to the second, mottled, darker in the corners); scene things (Paint.h): wall (stone blocks),
// planks (wooden boards), night (a sky with stars and moon), key, lantern (lit when its colour is
// bright), sheet (a written sheet), book, quill, padlock, bookshelf (shelves of books), lectern (a
// reading stand), archdoor (an arched door of boards with iron bands and a ring), stairway (an open
// arch with steps in it), haze (the colour see-through at the layer's opacity, in drifting wisps:
// scenes draw their layers whole, so a veil keeps its alpha in the picture), lighthaze (the same,
// fading from the middle to nothing before the picture's edges: a light with no border); minigame parts
// (Paint.h): metaldisc, dial (pointer up), lamp and lamp_0 ... lamp_9 (with that numeral), ring,
// hairpin, needle (pointing up from the bottom).
// Pictures cut into game parts (Paint.h): picture and picture_detail (the part of a painted landscape
// given by cut=x,y,w,h), valley (likewise, of a valley painted for sliding tiles), jigsaw (a piece given by cell=col,row,cols,rows, with round tabs), keybow,
// lensring, glare, ticks. The music box (Paint.h): note_1 ... note_7 (a note in that hue, outlined in
// the colour), drum (a brass face of five bands), drumshade (the colour toward the top and bottom at
// the layer's opacity), drumlines (rims and grooves of seven columns), notepegs (the seven hues in a
// row), lever.
// The shell (Paint.h): board (a wooden frame round parchment in the second colour), logo (cell=kind:
// 0 the makers' lantern, 1 the moor at night), manor (the main menu's house, its windows' corners
// cut=x1,y1,x2,y2), plaque (a carved name plate rimmed in the second colour), and button<, button>,
// button^, buttond, buttonv, buttonx (a button with an arrow up or down, a tick or a cross in the ink).
// Scenes (Paint.h): chest and chestcloseup (cell=0 shut, 1 open), seaview, windowframe (the opening
// see-through), nightwindow, doorway (an open door on a lit passage), portrait (grandfather with his
// lantern), letter (a written sheet, its top clear for words), pinned (a note with a pin), cabinet
// (cell=0 open, 1 shut, 2 solved); the library: moorview, clouds, library (the room, its window panes
// cut=x,y,w,h), fire, candle, wallclock, pendulum (cell=frame), and the things to find: foundbook,
// foundbook_lying, goblet, globe, feather, scroll, mask.
// A layer line before any header goes under "[layers]".
//
// words=<section>.<key>: the language text of that key painted centred on the picture (Words.h), in
// the ink given by ink=#rrggbb (dark brown without it), inside wordbox=x,y,w,h when given (the
// picture's middle otherwise); a set with words is written per language.
//
// cutout= names other layers of the set (of any part): the picture gets a see-through hole with a
// carved edge over each one's rectangle and a few pixels around it, so a layer drawn above them
// (a HUD's frame) lets them show; the hole follows the named layer when it moves.
#pragma once

#include <string>
#include <vector>

namespace ContentGen {

struct Words;

// Writes the layer set into `folder`; false (with a message on stderr) on a malformed line or a
// file that cannot be written.
bool WriteLayerSet(const std::string& descriptionPath, const std::string& folder);
// The same for a description made of parts: the first one opens the section, the others (one per
// close-up or minigame, so each has one owner) add their layers to it.
bool WriteLayerSet(const std::vector<std::string>& descriptionPaths, const std::string& folder);
// The same with the texts for layers that carry words (a layer with words fails without them). With
// `onlyWords` only those layers' pictures are written, and no index: the pictures one more language
// puts over the first one's.
bool WriteLayerSet(const std::vector<std::string>& descriptionPaths, const std::string& folder,
                   const Words* words, bool onlyWords);

} // namespace ContentGen
