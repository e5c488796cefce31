// The two custom cursors, drawn as text (' ' transparent, '#' black outline, 'o' white fill) and
// turned into the AND and XOR planes of a 32 x 32 monochrome cursor.
#include "framework/app/AppCursorShapes.h"

#include <cstring>

namespace Pavo {

namespace {

// A pointing hand; the tip of the index finger is the hot spot (11, 4).
const char* const kPointingHand[32] = {
    "                                ", "                                ", "                                ",
    "          ##                    ", "         #oo#                   ", "         #oo#                   ",
    "         #oo#                   ", "         #oo#                   ", "         #oo###                 ",
    "         #oo#oo###              ", "         #oo#oo#oo##            ", "      ## #oo#oo#oo#o#           ",
    "     #oo##oooooooo#o#           ", "     #ooo#oooooooooo#           ", "      #oo#oooooooooo#           ",
    "      #oooooooooooooo#          ", "       #ooooooooooooo#          ", "       #oooooooooooo#           ",
    "        #ooooooooooo#           ", "        #oooooooooo#            ", "         #ooooooooo#            ",
    "         #ooooooooo#            ", "         ###########            ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ",
};

// An open hand; the middle of the palm is the hot spot (15, 10).
const char* const kOpenHand[32] = {
    "                                ", "                                ", "                                ",
    "              ##                ", "           ## #oo# ##           ", "          #oo##oo##oo#          ",
    "          #oo##oo##oo# ##      ", "          #oo##oo##oo##oo#      ", "          #oo##oo##oo##oo#      ",
    "          #oo##oo##oo##oo#      ", "     ##   #oooooooooooooo#      ", "    #oo#  #oooooooooooooo#      ",
    "    #ooo# #oooooooooooooo#      ", "     #ooo##oooooooooooooo#      ", "      #oooooooooooooooooo#      ",
    "       #ooooooooooooooooo#      ", "        #oooooooooooooooo#      ", "         #ooooooooooooooo#      ",
    "          #ooooooooooooo#       ", "           #oooooooooooo#       ", "           #oooooooooooo#       ",
    "           ##############       ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ",
};

// Builds both planes from 32 text rows, reading each row's first 32 characters. Every pixel starts
// transparent (AND bit 1, XOR bit 0). Any character other than a space clears the AND bit, and 'o'
// also sets the XOR bit. So '#' or any unknown character gives black (0, 0), and 'o' gives white
// (0, 1). Every byte of both arrays is overwritten.
void Planes(const char* const rows[32], CursorPlanes& out)
{
    std::memset(out.andPlane, 0xFF, sizeof out.andPlane);
    std::memset(out.xorPlane, 0x00, sizeof out.xorPlane);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            char c = rows[y][x];
            if (c == ' ')
                continue;
            // Row y uses bytes y*4 to y*4+3, with the leftmost pixel in the top bit. For example,
            // pixel (11, 4) lands in byte 17 as bit 0x80 >> 3 = 0x10.
            uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
            out.andPlane[y * 4 + x / 8] &= static_cast<uint8_t>(~bit);
            if (c == 'o')
                out.xorPlane[y * 4 + x / 8] |= bit;
        }
    }
}

} // namespace

CursorPlanes PointingHandPlanes()
{
    // The arrays start uninitialised here. Planes fills every byte of both, and it never touches
    // the hot spot, so the hot spot is set afterwards.
    CursorPlanes planes;
    Planes(kPointingHand, planes);
    // The hot spot is a column and row of the table, counted from its top-left corner. Column 11
    // of row 4 is an 'o' inside the finger's tip.
    planes.hotX = 11;
    planes.hotY = 4;
    return planes;
}

CursorPlanes OpenHandPlanes()
{
    CursorPlanes planes;
    Planes(kOpenHand, planes);
    // Built the same way as the pointing hand. Column 15 of row 10 in the open-hand table is an
    // 'o' inside the palm's fill.
    planes.hotX = 15;
    planes.hotY = 10;
    return planes;
}

} // namespace Pavo
