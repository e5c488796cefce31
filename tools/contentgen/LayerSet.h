// The layer-set writer: a readable description of a painted screen or scene becomes the folder
// the game reads as a layout, "layers.ini" plus one PNG per layer (named after the layer, "/"
// making subfolders). The same description gives the same bytes.
//
// Description, one entry a line ('#' starts a comment line, blank lines are skipped):
//   [name]                                 a section header, written as it stands
//   <layer> <x> <y> <depth> <look> <width> <height> [#rrggbb [#rrggbb]] [opacity=<0..255>]
//   raw <layer> <value text>               a key written as it stands, without a picture
// Looks: solid (flat colour), halves (left half first colour, right half second), panel (a
// painted board with shadow and grain), button (a rounded glossy button), frame (an ornamental
// border, hollow inside), and the minigame parts of Paint.h: metaldisc, dial (pointer up), lamp and
// lamp_0 ... lamp_9 (with that numeral), ring, hairpin, needle (pointing up from the bottom).
// A layer line before any header goes under "[layers]".
#pragma once

#include <string>
#include <vector>

namespace ContentGen {

// Writes the layer set into `folder`; false (with a message on stderr) on a malformed line or a
// file that cannot be written.
bool WriteLayerSet(const std::string& descriptionPath, const std::string& folder);
// The same for a description made of parts: the first one opens the section, the others (one per
// close-up or minigame, so each has one owner) add their layers to it.
bool WriteLayerSet(const std::vector<std::string>& descriptionPaths, const std::string& folder);

} // namespace ContentGen
