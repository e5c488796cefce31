// The demo file and its command stream: the header fields, the bit-packed commands with their
// update-count deltas, and the one codec for their payloads that the program's recorder and
// player, the demo compiler and the fuzz target all go through.
#pragma once

#include "framework/resources/Buffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr uint32_t kDemoFileVersion = 2;
// A delta does not fit in the 4-bit field past this; fillers carry the rest.
constexpr int32_t kDemoMaxDelta = 15;

// Ids of the short form.
enum DemoShortId : int32_t
{
    DEMO_SHORT_MOUSE_MOVE = 0,
    DEMO_SHORT_MOUSE_BUTTON = 1,
};

// Ids of the long form.
enum DemoLongId : int32_t
{
    DEMO_MOUSE_TO = 0,
    DEMO_ACTIVATE = 1,
    DEMO_MINIMIZE = 2,
    DEMO_KEY_DOWN = 3,
    DEMO_KEY_UP = 4,
    DEMO_CHAR = 5,
    DEMO_CLOSE = 6,
    DEMO_MOUSE_ENTER = 7,
    DEMO_MOUSE_LEAVE = 8,
    DEMO_LOADING_DONE = 9,
    DEMO_REGISTRY_READ = 11,
    DEMO_REGISTRY_WRITE = 12,
    DEMO_DATA_BLOCK = 18,
    DEMO_WHEEL = 21,
    DEMO_DISPLAY = 23,
    DEMO_FILLER = 31,
};

struct DemoMarker
{
    std::string mName;
    int32_t mUpdateCount = 0;
};

// One command with its payload. Which fields mean something depends on the form and id:
//   short 0: mA = dx, mB = dy (-32..31)        short 1: mA = down (0/1), mB = button code (-4..3)
//   long 0: mA = x, mB = y (-2048..2047)       long 1: mA = active      long 2: mA = minimised
//   long 3, 4: mA = virtual key               long 5: mA = wide bit, mB = character
//   long 11: mA = found, mType, mBytes        long 12: mA = written    long 18: mBytes
//   long 21: mA = wheel steps (-128..127)     long 23: mA = windowed, mB = refresh rate
struct DemoCommand
{
    bool mShort = false;
    int32_t mId = DEMO_FILLER;
    int32_t mA = 0;
    int32_t mB = 0;
    uint32_t mType = 0;
    std::vector<uint8_t> mBytes;
};

// The name of a command ("mouse-move", "key-down", ...) as the demo compiler spells it, and
// the reverse; an id that has no name is "long-<id>".
std::string DemoCommandName(bool shortForm, int32_t id);
bool DemoCommandFromName(const std::string& name, bool& shortForm, int32_t& id);

// Whether the long id carries no payload at all: the ids that are not written, and 6-9 and 31.
bool DemoLongIdHasNoPayload(int32_t id);

// Appends the header of a command at update count `now` after one at `last`: fillers while the
// delta exceeds 15, then the delta, the form bit and the id. Returns the number of headers
// written (fillers included). A `now` below `last` is written as delta 0.
int32_t WriteDemoCommandHeader(Buffer& buffer, int32_t last, int32_t now, bool shortForm, int32_t id);
// Appends the payload of the command (clamped into its fields).
void WriteDemoCommandPayload(Buffer& buffer, const DemoCommand& command);

// Reads a header: its delta, form and id. False when the stream has too few bits left for a
// whole header (the stream is then used up).
bool ReadDemoCommandHeader(Buffer& buffer, int32_t& delta, bool& shortForm, int32_t& id);
// Reads the payload of the command whose form and id are set. Every length is checked against
// the bits left first; false when the payload does not fit (the read position is then
// unspecified and the stream must be abandoned).
bool ReadDemoCommandPayload(Buffer& buffer, DemoCommand& command);
// The update counts, ascending, at which the command stream (read from its start) takes a frame:
// presses F11 (a screenshot), closes the window, or ends (a headless playback then closes); the
// stream is read up to where it ends or breaks off.
std::vector<int32_t> DemoUpdatesTakingFrames(const Buffer& commands);

// The parts of a demo file.
struct DemoFileContents
{
    uint32_t mVersion = kDemoFileVersion;
    uint32_t mSeed = 0;
    std::string mVersionText;
    std::vector<DemoMarker> mMarkers;
    int32_t mTotalUpdates = 0;
    std::vector<uint8_t> mCommands;
};

// Checks and splits a whole file. On failure `error` is "Invalid demo file." or "This demo file
// appears to be for '<text>'" (when the version text differs from `productVersion`); `seedRead`
// tells whether the seed was reached (the caller seeds the generator with it even then). A null
// product version accepts any (for tools that read every demo).
bool ParseDemoFile(const std::vector<uint8_t>& bytes, const std::string* productVersion, DemoFileContents& out,
                   std::string& error, bool& seedRead);
// The file's bytes. Version 1 files have no marker block; a version text longer than 255 bytes
// is cut there, as the reader would read it.
std::vector<uint8_t> BuildDemoFile(const DemoFileContents& contents);

// "Jump To Time": the text split at ':' and folded as seconds = seconds * 60 + field, and the
// update count that lies (seconds + 1) seconds before the end of the demo.
int32_t ParseJumpSeconds(const std::string& text);
int32_t JumpTargetUpdate(const std::string& text, int32_t totalUpdates, int32_t frameTime);
// A marker list entry: "<name> (hh:mm:ss)" with the time from the marker to the end of the demo.
std::string DemoMarkerText(const DemoMarker& marker, int32_t totalUpdates, int32_t frameTime);
// The markers after the current update count, as the list shows them, with their update counts.
std::vector<std::pair<std::string, int32_t>> DemoMarkerEntries(const std::vector<DemoMarker>& markers,
                                                               int32_t currentUpdate, int32_t totalUpdates,
                                                               int32_t frameTime);

} // namespace Pavo
