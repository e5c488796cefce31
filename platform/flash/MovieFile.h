// Movie files the player reads: our own text timeline and the header of a real SWF file.  The
// file is recognised by its first bytes: "FWS" or "CWS" is an SWF, "lanternmoor-movie 1" on the
// first line a timeline, anything else is broken.  Both readers turn a file into one program of
// steps, so the player runs a timeline and an SWF the same way.  Every length and number read is
// checked against what remains and against the limits below before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pavo::Flash {

// Limits of what a movie file may hold.
constexpr size_t kMaxMovieFileBytes = 64u << 20;   // any movie file
constexpr size_t kMaxTimelineBytes = 1u << 20;     // a timeline
constexpr size_t kMaxTimelineLines = 65536;
constexpr size_t kMaxLineLength = 1024;            // bytes, without the line break
constexpr int64_t kMaxWaitSeconds = 3600;          // one wait, and an SWF's whole duration
constexpr int32_t kMaxPictureSide = 16384;         // pixels: picture sizes and rectangle extents
constexpr size_t kMaxSwfTagBytes = 1u << 20;       // uncompressed body searched for the first frame

struct MovieStep
{
    enum Op
    {
        PAINT,     // colour, whole picture or rectangle
        WAIT,      // micros of movie time
        FSCOMMAND, // name = command, value = arguments text
        SET,       // name = value
        UNTIL,     // hold until name equals value
        END,
    };
    Op op = END;
    uint32_t color = 0; // 0xRRGGBB
    bool hasRect = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int64_t micros = 0;
    std::string name;
    std::string value;
};

struct SwfInfo
{
    bool compressed = false;
    int version = 0;
    uint32_t fileLength = 0;   // as the header declares it
    int32_t frameWidth = 0;    // pixels (the frame rectangle in twips / 20)
    int32_t frameHeight = 0;
    uint16_t frameRate = 0;    // 8.8 fixed point
    uint16_t frameCount = 0;
    bool hasBackground = false;
    uint32_t background = 0;   // 0xRRGGBB
    int64_t DurationMicros() const;
};

struct Movie
{
    bool isSwf = false;
    // The picture size; 0 means the control's rectangle.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<MovieStep> steps;
    SwfInfo swf;
};

// Each returns false with a reason ("line 3: unknown command \"jump\"", "truncated file", ...).
bool ReadTimeline(const uint8_t* data, size_t size, Movie& movie, std::string& reason);
bool ReadSwf(const uint8_t* data, size_t size, SwfInfo& info, std::string& reason);
// Recognises the kind by the first bytes and reads it; an SWF becomes a program that paints its
// background colour (black without one), waits frame count / frame rate seconds, sends the
// command "end" and ends.
bool ReadMovie(const uint8_t* data, size_t size, Movie& movie, std::string& reason);
// Reads the file (a host path) within kMaxMovieFileBytes, then ReadMovie.
bool LoadMovieFile(const std::string& hostPath, Movie& movie, std::string& reason);

} // namespace Pavo::Flash
