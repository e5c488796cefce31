// Texture frames of particle types: generated shapes and cells of PNG files, one shared Frame per
// distinct frame of the library (so emitters with the same textures report the same identities),
// and the layout of a type's frames in one sheet.
#pragma once

#include "platform/magic/PtcDefinition.h"

#include <memory>
#include <string>

namespace Pavo::Magic {

enum class Shape
{
    Disc,
    Ring,
    Spark,
    Star,
};

// A generated frame of size x size; colour 0xAARRGGBB (alpha 0 taken as opaque). size 1..512.
std::shared_ptr<const Frame> GeneratedFrame(Shape shape, int size, uint32_t color);
// What tells generated frames apart: two lines with the same key make the same frame.
std::string GeneratedFrameKey(Shape shape, int size, uint32_t color);
// The cells of a PNG (columns x rows, left to right, top to bottom), appended to frames; false
// with a reason when the file cannot be decoded, a cell is outside the limits or the decoded
// picture would take more than maxBytes (checked from the header, before decoding). decodedBytes
// gets what the picture took.
bool PngFrames(const std::string& hostPath, int columns, int rows, size_t maxBytes,
               std::vector<std::shared_ptr<const Frame>>& frames, size_t* decodedBytes, std::string* error);

// Lays the type's frames left to right into its sheet and fills its texture records. More than
// one frame: the sheet's sides are powers of two, so every fraction is exact in single precision.
// False when the sheet would be wider than the limit.
bool LayOutSheet(TypeDef& type, std::string* error);

} // namespace Pavo::Magic
