// Drawing helpers of the content generator: a cairo canvas, seeded grain, soft shadows and the
// ways a picture is written (as drawn, opaque, split into colour and alpha companion, alpha only).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace ContentGen {

// An ARGB picture with its cairo context; the pixels are premultiplied, as cairo keeps them.
class Canvas
{
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    cairo_t* Cr() const { return mCr; }
    cairo_surface_t* Surface() const { return mSurface; }

private:
    int mWidth;
    int mHeight;
    cairo_surface_t* mSurface;
    cairo_t* mCr;
};

using Shape = std::function<void(cairo_t*)>;

// Smooth value noise in 0..1, the same for the same seed on every machine.
double Noise(uint32_t seed, double x, double y);

// Darkens and lightens the drawn pixels by up to `strength` of their value, in blotches of
// about `scale` pixels, so flat fills read as painted.
void AddGrain(Canvas& canvas, uint32_t seed, double scale, double strength);

// A blurred dark copy of the shape, offset, under whatever is drawn next.
void DropShadow(Canvas& canvas, const Shape& shape, double dx, double dy, int radius, double opacity);

// Fills the current path with a vertical gradient from `top` to `bottom` (0xRRGGBB).
void FillVertical(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, double alpha = 1.0);
void SetColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
// A colour (0xRRGGBB) with every channel times `factor` (clamped), and the mix of two (t = 0: `a`).
uint32_t Shade(uint32_t rgb, double factor);
uint32_t Blend(uint32_t a, uint32_t b, double t);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Scales each drawn pixel's colour by `shade(x, y)` (1 keeps it), clamped so premultiplied pixels
// stay valid.
void Modulate(Canvas& canvas, const std::function<double(int, int)>& shade);

// Light upper-left and dark lower-right edges along a rounded rectangle: a raised bevel.
void Bevel(cairo_t* cr, double x, double y, double w, double h, double r, double width);

// A window cut through what is drawn: the rounded rectangle (x, y, w, h) becomes wholly
// see-through, and the picture around it gets a carved edge `edge` wide (shaded above and left,
// lit below and right), drawn only where the picture is, so the hole reads as cut into it.
void CutOut(Canvas& canvas, double x, double y, double w, double h, double r, double edge);

// A wooden board filling the canvas: grain running along it, a bevel, a dark outline, a soft shadow.
void PaintWood(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed);
// Parchment: warm paper with blotches, darker and browner toward its edges.
void PaintPaper(Canvas& canvas, uint32_t colour, uint32_t seed);
// A soft round glow, strongest in the middle and fading to nothing at the edge of the canvas.
void PaintGlow(Canvas& canvas, uint32_t colour);
// A ball-shaded disc lit from the upper left, with a dark outline and a highlight.
void PaintDisc(Canvas& canvas, uint32_t colour, uint32_t outline);
// A whole-screen backdrop: a vertical gradient, mottled by noise, darkened toward the corners.
void PaintBackdrop(Canvas& canvas, uint32_t top, uint32_t bottom, uint32_t seed);

// Text centred on (cx, cy) in the generator's label font (set by SetLabelFont).
bool SetLabelFont(const std::string& fontFile);
void CentredLabel(cairo_t* cr, const std::string& text, double size, double cx, double cy);
// Makes the label font the context's font at `size` pixels; false when no label font is set.
bool SelectLabelFont(cairo_t* cr, double size);
void ReleaseLabelFont();

// Writers; each reports a failure on stderr and returns false.
bool SaveRgba(const Canvas& canvas, const std::string& path);
// Colour over black, no alpha channel.
bool SaveOpaque(const Canvas& canvas, const std::string& path);
// The colour (unpremultiplied, opaque) and a grey picture whose every channel is the alpha.
bool SaveSplit(const Canvas& canvas, const std::string& colourPath, const std::string& alphaPath);
// Only the grey alpha picture.
bool SaveAlphaOnly(const Canvas& canvas, const std::string& path);

// Minigame parts, each filling its canvas, `colour` the body and `second` the dark details:
// a round metal disc with a rim; a dial (the disc with a pointer at its top, where the game's
// angle 0 points); a lamp (a glowing round button, with a numeral in seven strokes when `digit`
// is 0..9); a hollow ring; a hairpin standing upright about the canvas centre; a needle pointing up
// from the bottom centre.
void PaintMetalDisc(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed);
void PaintDial(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed);
void PaintLamp(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed, int digit);
void PaintRing(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed);
void PaintHairpin(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed);
void PaintNeedle(Canvas& canvas, uint32_t colour, uint32_t second);

} // namespace ContentGen

namespace ContentGen {

// Painted scene things, each filling the whole canvas: `colour` is the body, `outline` the dark
// edge that makes it read against a painted background. Deterministic from the seed.
void PaintStoneWall(Canvas& canvas, uint32_t colour, uint32_t mortar, uint32_t seed); // blocks with grain
void PaintPlanks(Canvas& canvas, uint32_t colour, uint32_t seams, uint32_t seed);     // vertical boards
void PaintNightSky(Canvas& canvas, uint32_t top, uint32_t bottom, uint32_t seed);     // stars and a moon
void PaintKey(Canvas& canvas, uint32_t colour, uint32_t outline);
void PaintLantern(Canvas& canvas, uint32_t glass, uint32_t frame); // a bright glass glows
void PaintSheet(Canvas& canvas, uint32_t colour, uint32_t ink, uint32_t seed); // a written sheet
void PaintBook(Canvas& canvas, uint32_t cover, uint32_t outline, uint32_t seed);
void PaintQuill(Canvas& canvas, uint32_t colour, uint32_t outline);
void PaintPadlock(Canvas& canvas, uint32_t colour, uint32_t outline);
void PaintBookshelf(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed); // shelves of books
void PaintLectern(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed); // a reading stand
void PaintArchedDoor(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed); // banded, with a ring
void PaintStairway(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed); // an open arch, steps inside
// A see-through veil (dust in the air, a glow): the colour at about `alpha`, in soft wisps. Faded
// to its edges it is a light with no border: strongest in the middle, nothing at the picture's sides.
void PaintHaze(Canvas& canvas, uint32_t colour, double alpha, uint32_t seed, bool fadeToEdges = false);

} // namespace ContentGen

namespace ContentGen {

// Pictures cut into game parts. A "picture" is a painted landscape (sky from `colour`, hills in
// `second`, a sun, a tower and trees) of fullW x fullH of which the canvas shows the part whose
// top-left corner is at (cutX, cutY); the same arguments give matching parts. `detail` adds what
// only a closer look shows (a flag on the tower, a boat, birds).
void PaintPictureCut(Canvas& canvas, uint32_t colour, uint32_t second, int fullW, int fullH, int cutX, int cutY,
                     bool detail);
// The part at (cutX, cutY) of a river valley at sundown of fullW x fullH, painted for sliding tiles:
// its light runs across and down the whole picture and something crosses every line of a 3 x 3
// cut, so only the parts in their own places make it whole.
void PaintValleyCut(Canvas& canvas, uint32_t colour, uint32_t second, int fullW, int fullH, int cutX, int cutY);
// One piece of a jigsaw over that picture: a grid of cols x rows cells of cellW x cellH, the piece
// at (col, row). The canvas is the cell with a margin of a fifth of the cell on every side; edges
// toward a neighbour carry a round tab or the matching notch, outer edges are straight.
void PaintJigsawPiece(Canvas& canvas, uint32_t colour, uint32_t second, int cols, int rows, int col, int row,
                      int cellW, int cellH);
// A key's bow seen end-on: a brass ring with a notched bit, centred.
void PaintKeyBow(Canvas& canvas, uint32_t colour, uint32_t outline);
// A thin brass rim round a see-through middle, as wide as the canvas: a lens's frame.
void PaintLensRing(Canvas& canvas, uint32_t colour, uint32_t outline);
// A soft white glare, brightest toward its upper left, see-through.
void PaintGlare(Canvas& canvas);
// Scale ticks round a circle filling the canvas, every tenth one long; see-through between them.
void PaintTicks(Canvas& canvas, uint32_t colour);
// A bandaged figure filling the canvas, under a soft shadow: lying still with dark eye slits, or
// awake, arms raised and the eyes glowing in the second colour.
void PaintMummy(Canvas& canvas, uint32_t colour, uint32_t eyes, uint32_t seed, bool awake);
// A small bandaged cat sitting upright, its ears up, under a soft shadow.
void PaintMummyCat(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed);
// A stone sarcophagus, open, its lid leaning behind: the mummy's bed.
void PaintSarcophagus(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed);
// A small crossbow lying sideways: a wooden stock, a bow in the second colour and its string.
void PaintCrossbow(Canvas& canvas, uint32_t colour, uint32_t bow);

} // namespace ContentGen

namespace ContentGen {

// The burner close-up and its chain neighbour. `kind` 0 paints the thing itself, 1 only its soft
// shadow (offset down and right, to lie under the thing at the same place), 2 a generous opaque
// silhouette for hit tests.
// An alchemist's burner in stage 1 (brass tripod and dish), 2 (a glass flask on it) or 3 (with a
// spirit flame under the flask).
void PaintBurner(Canvas& canvas, int stage, int kind, uint32_t brass, uint32_t outline, uint32_t seed);
// The flask alone, with a tag marked I; the spirit lamp alone with its flame and a tag marked II.
void PaintFlaskPart(Canvas& canvas, int kind, uint32_t glass, uint32_t outline);
void PaintSpiritLamp(Canvas& canvas, int kind, uint32_t glass, uint32_t outline);
// A heap of chain coiled on itself; one chain link standing up (the length is the canvas height);
// an iron wall hook.
void PaintChainCoil(Canvas& canvas, uint32_t iron, uint32_t outline, uint32_t seed);
void PaintChainLink(Canvas& canvas, uint32_t iron, uint32_t outline);
void PaintWallHook(Canvas& canvas, uint32_t iron, uint32_t outline);

// The music box. The seven note hues, one per note, lowest first: the strip's notes and the pegs
// over the cylinder's columns share them, so a note reads as its column.
uint32_t NoteHue(int note);
// A note of the strip: a ball-shaded head in its hue at the bottom left, a stem rising on its right.
void PaintNote(Canvas& canvas, int note, uint32_t outline);
// The pin cylinder's brass face, seen from the front: `rows` bands, each lit at its middle with a
// rib at its edge, so the face repeats every band and scrolls without a seam.
void PaintDrum(Canvas& canvas, uint32_t colour, uint32_t ribs, int rows);
// The cylinder's roundness over its face: see-through in the middle, `colour` at up to `alpha`
// toward the top and bottom edges, a faint light band above the middle.
void PaintDrumShade(Canvas& canvas, uint32_t colour, double alpha);
// Brass rims along the top and bottom of the cylinder and thin grooves between its `columns`.
void PaintDrumLines(Canvas& canvas, uint32_t colour, int columns);
// A row of seven tuning pegs in the note hues, one in the middle of each seventh of the canvas.
void PaintNotePegs(Canvas& canvas, uint32_t outline);
// A play lever: a rod in a slotted plate with a round knob on top.
void PaintLever(Canvas& canvas, uint32_t colour, uint32_t outline);

} // namespace ContentGen

namespace ContentGen {

// The shell's pieces (ShellArt.cpp), each filling its canvas.
// A popup's board: a wooden frame round a parchment sheet set into it.
void PaintBoard(Canvas& canvas, uint32_t wood, uint32_t paper, uint32_t seed);
// A title logo, black along its bottom: kind 0 the makers' lantern in the dark, 1 the moor at night
// with the house and its lit tower (a dark band across the middle holds the title).
void PaintLogo(Canvas& canvas, int kind, uint32_t colour, uint32_t second, uint32_t seed);
// The main menu's house across the canvas, its two flickering windows (top-left corners
// windows[0..1] and windows[2..3], 72 x 96) see-through, the moor in front.
void PaintManor(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed, const int windows[4]);
// A carved name plaque with a rim.
void PaintPlaque(Canvas& canvas, uint32_t colour, uint32_t rim, uint32_t seed);
// A mark on a small button: '<', '>' and '^' arrows, 'v' a tick, 'x' a cross.
void PaintMark(Canvas& canvas, char mark, uint32_t ink);

} // namespace ContentGen

namespace ContentGen {

// The hidden-object picture "library" (LibraryArt.cpp), each filling its canvas.
// The moor seen through the window: sky from `sky`, hills and heather in `land`.
void PaintMoorView(Canvas& canvas, uint32_t sky, uint32_t land, uint32_t seed);
// Soft wisps of cloud in the colour, see-through between them and toward the edges.
void PaintClouds(Canvas& canvas, uint32_t colour, uint32_t seed);
// The room: papered wall over a panelled wainscot, boards and a rug, the fireplace's surround, the
// writing desk, and a curtained window whose panes (window = x, y, w, h) are see-through.
void PaintLibraryRoom(Canvas& canvas, uint32_t wall, uint32_t wood, uint32_t seed, const int window[4]);
// Flames in the fireplace (frame 0 or 1); a candle in its holder, its flame small (0) or flaring (1);
// the wall clock's face with its second hand at frame's tick; the clock case's pendulum swung left
// (0), hanging (1) or swung right (2).
void PaintFire(Canvas& canvas, int frame, uint32_t seed);
void PaintCandle(Canvas& canvas, int frame);
void PaintWallClock(Canvas& canvas, int frame);
void PaintPendulum(Canvas& canvas, int frame);
// The things to find: a closed book (standing, or lying on its side) with its spine, gilt corners and
// a title label; a goblet with a red stone; a globe with its lands, meridian and stand; a quill
// feather lying corner to corner; a rolled scroll tied under a red seal; a carnival half-mask with
// eye holes, feathers and ribbons.
void PaintFoundBook(Canvas& canvas, uint32_t cover, uint32_t outline, uint32_t seed, bool standing);
void PaintGoblet(Canvas& canvas, uint32_t metal, uint32_t outline);
void PaintGlobe(Canvas& canvas, uint32_t sea, uint32_t land, uint32_t seed);
void PaintFeather(Canvas& canvas, uint32_t colour, uint32_t outline);
void PaintScroll(Canvas& canvas, uint32_t paper, uint32_t outline);
void PaintMask(Canvas& canvas, uint32_t face, uint32_t trim, uint32_t seed);

} // namespace ContentGen

namespace ContentGen {

// Things of the quest scenes (SceneArt.cpp), each filling its canvas.
// A wooden chest with a domed lid, iron bands and a hasp: shut, or open with its lid up; and the same
// chest close up on the hall's floor, shut, or open and seen from above (the velvet inside).
void PaintChest(Canvas& canvas, bool open, uint32_t wood, uint32_t seed);
void PaintChestCloseUp(Canvas& canvas, bool open, uint32_t wood, uint32_t seed);
// The sea at sunset with a ship; a window's stone surround and casement with bars over an opening
// that is see-through (whatever lies behind is the view); a night sky behind leaded panes.
void PaintSeaView(Canvas& canvas, uint32_t sky, uint32_t sea, uint32_t seed);
void PaintWindowFrame(Canvas& canvas, uint32_t wood, uint32_t stone, uint32_t seed);
void PaintNightWindow(Canvas& canvas, uint32_t top, uint32_t bottom, uint32_t seed);
// A letter: a sheet with lines of a hand and a signature, its top kept clear for a heading.
void PaintLetterSheet(Canvas& canvas, uint32_t colour, uint32_t ink, uint32_t seed);
// An open doorway: a passage running back to a lit room (`light`), the door leaf swung to the left.
void PaintDoorway(Canvas& canvas, uint32_t wood, uint32_t light, uint32_t seed);
// Grandfather's portrait in oils, holding up a lit lantern: the ground in `background`, his `coat`.
void PaintPortrait(Canvas& canvas, uint32_t background, uint32_t coat, uint32_t seed);
// A note pinned up: a paper with a curled corner and a pin in the colour `pin` at its top.
void PaintPinnedNote(Canvas& canvas, uint32_t colour, uint32_t pin, uint32_t seed);
// A workshop cabinet: a light name plate two lines high along its top, and below it a door in the
// colour (kind 0: open to play), a shutter with a padlock (1: shut) or an empty open door (2: solved).
void PaintCabinet(Canvas& canvas, int kind, uint32_t colour, uint32_t outline, uint32_t seed);

} // namespace ContentGen
