// The ".ptc" reader: line by line, one keyword and its values per line, blocks closed by "end".
#include "platform/magic/PtcDefinition.h"
#include "platform/magic/PtcTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace Pavo::Magic {

// Adds the longest lifeMax of any type to one cycle's length, so particles born at the very end of
// a cycle are covered. For example, length 2 with types living up to 1.5 and 3 seconds gives 5.
// With no types it is just the length.
float EmitterDef::Horizon() const
{
    float longest = 0;
    for (const auto& type : types)
        longest = std::max(longest, type->lifeMax);
    return length + longest;
}

// The parser fills exactly one of the two pointers in every entry it stores, so the entry's kind
// decides which name is read.
const std::string& Entry::Name() const
{
    return folder ? folder->name : emitter->name;
}

namespace {

// Bound for positions, speeds, gravity and source sizes, which have no tighter natural range.
constexpr float kMaxMagnitude = 1e6f;

// Holds the state of one parse: the current line's tokens, the line number used in messages, and
// counts that span the whole file (entries, texture bytes, generated frames already counted).
class Parser
{
public:
    Parser(const std::string& folderPath, std::string* error) : mFolderPath(folderPath), mError(error) {}

    // Each line goes to the innermost open block: type lines while a type is open, then emitter
    // lines, then folder-level keywords. The folder, emitter and type pointers mark what is open;
    // "end" closes the innermost one.
    std::unique_ptr<FolderDef> Run(const char* text, size_t size)
    {
        if (size > kMaxFileBytes)
            return Fail("file larger than 1 MiB");
        // The input is copied into a string so the stream reads exactly size bytes, even without a
        // terminator or with NUL bytes inside (those are rejected below).
        std::string all(text, size);
        std::istringstream in(all);
        auto root = std::make_unique<FolderDef>();
        FolderDef* folder = root.get();
        EmitterDef* emitter = nullptr;
        TypeDef* type = nullptr;
        int depth = 0;
        std::string line;
        bool first = true;
        while (std::getline(in, line)) {
            ++mLine;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A NUL inside a token would end c_str() early, so strtof and the end-of-token check
            // would see only part of the token.
            if (line.find('\0') != std::string::npos)
                return Fail("NUL byte");
            // The first line must be exactly "PTC1" after CR stripping, with no spaces or comment.
            // A file of only that line yields an empty root folder.
            if (first) {
                first = false;
                if (line != "PTC1")
                    return Fail("first line is not PTC1");
                continue;
            }
            mTokens = Split(line);
            if (mTokens.empty())
                continue;
            const std::string& key = mTokens[0];
            // The type block closes first because only then are all of its frames known for
            // LayOutSheet. The root has no parent, so a stray "end" at top level fails.
            if (key == "end") {
                if (!Count(0))
                    return nullptr;
                if (type) {
                    // LayOutSheet writes its reason into *mError; Fail then rewrites it with the
                    // line prefix.
                    if (!LayOutSheet(*type, mError))
                        return Fail(*mError);
                    type = nullptr;
                } else if (emitter) {
                    emitter = nullptr;
                } else if (folder->parent) {
                    folder = folder->parent;
                    --depth;
                } else {
                    return Fail("\"end\" without a block");
                }
            } else if (type) {
                // While a type is open, every line goes here, "type" included, so types cannot
                // nest: TypeLine rejects "type" as unknown.
                if (!TypeLine(*type))
                    return nullptr;
            } else if (emitter) {
                if (key == "type") {
                    if (!Count(1) || !Name(mTokens[1]))
                        return nullptr;
                    if (static_cast<int>(emitter->types.size()) >= kMaxTypesPerEmitter)
                        return Fail("more than 16 types in an emitter");
                    emitter->types.push_back(std::make_unique<TypeDef>());
                    type = emitter->types.back().get();
                    type->name = mTokens[1];
                } else if (!EmitterLine(*emitter)) {
                    return nullptr;
                }
            } else if (key == "folder" || key == "emitter") {
                if (!Count(1) || !Name(mTokens[1]))
                    return nullptr;
                // Folders and emitters are counted together across the whole file, not per folder.
                if (++mEntries > kMaxEntries)
                    return Fail("more than 4096 entries");
                Entry entry;
                if (key == "folder") {
                    // depth counts the open folders below the root, which is depth 0, so at most 8
                    // folders can be nested.
                    if (depth >= kMaxDepth)
                        return Fail("folders nested deeper than 8");
                    entry.folder = std::make_unique<FolderDef>();
                    entry.folder->name = mTokens[1];
                    entry.folder->parent = folder;
                    // The raw pointer is taken before the move, which empties entry.folder. It
                    // stays valid when the vector grows, since only the unique_ptr moves, not the
                    // folder.
                    FolderDef* inner = entry.folder.get();
                    folder->entries.push_back(std::move(entry));
                    folder = inner;
                    ++depth;
                } else {
                    entry.emitter = std::make_unique<EmitterDef>();
                    entry.emitter->name = mTokens[1];
                    // The same holds for the emitter: the pointer is taken before the move and
                    // outlives vector growth.
                    emitter = entry.emitter.get();
                    folder->entries.push_back(std::move(entry));
                }
            } else {
                return Fail("unknown keyword \"" + key + "\"");
            }
        }
        // first is still set only when not a single line was read.
        if (first)
            return Fail("empty file");
        // A folder with a parent is still open, so any open block at the end of the file is an
        // error.
        if (type || emitter || folder->parent)
            return Fail("block not closed at the end of the file");
        return root;
    }

private:
    // Splits on whitespace; a word starting with '#' ends the line. "rate 5 #x" gives {rate, 5},
    // but "rate 5#x" keeps "5#x", which Number then rejects. The >> operator never yields an empty
    // word, so word[0] exists.
    static std::vector<std::string> Split(const std::string& line)
    {
        std::vector<std::string> tokens;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word[0] == '#')
                break;
            tokens.push_back(word);
        }
        return tokens;
    }

    // Returns nullptr_t so Run can return it directly as an empty unique_ptr.
    std::nullptr_t Fail(const std::string& reason)
    {
        // Before the first line the reason is about the whole file.
        *mError = mLine == 0 ? reason : "line " + std::to_string(mLine) + ": " + reason;
        return nullptr;
    }

    // values excludes the keyword: "life 1 2" passes Count(2).
    bool Count(size_t values)
    {
        if (mTokens.size() == values + 1)
            return true;
        Fail("\"" + mTokens[0] + "\" takes " + std::to_string(values) + " value(s)");
        return false;
    }

    bool Name(const std::string& name)
    {
        if (name.size() <= kMaxNameBytes)
            return true;
        Fail("name longer than 63 bytes");
        return false;
    }

    // The whole token must be consumed, so "3x" fails. isfinite rejects "inf" and "nan". Both
    // bounds are inclusive, so "step 0.5" fails against lo 1. On failure, out is left untouched.
    bool Number(size_t index, float lo, float hi, float& out)
    {
        const std::string& token = mTokens[index];
        char* end = nullptr;
        const float v = std::strtof(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
            Fail("bad value \"" + token + "\" for \"" + mTokens[0] + "\"");
            return false;
        }
        out = v;
        return true;
    }

    // Only the literal tokens "0" and "1" pass; "01" and "true" fail.
    bool Flag(bool& out)
    {
        if (!Count(1))
            return false;
        if (mTokens[1] != "0" && mTokens[1] != "1") {
            Fail("\"" + mTokens[0] + "\" takes 0 or 1");
            return false;
        }
        out = mTokens[1] == "1";
        return true;
    }

    // With ordered set, equal values pass but "life 2 1" fails. a is written before b is checked,
    // so a failed second value can leave the first one stored.
    bool Pair(float lo, float hi, float& a, float& b, bool ordered)
    {
        if (!Count(2) || !Number(1, lo, hi, a) || !Number(2, lo, hi, b))
            return false;
        if (ordered && a > b) {
            Fail("\"" + mTokens[0] + "\": the first value is above the second");
            return false;
        }
        return true;
    }

    // Takes 6 or 8 hex digits with no prefix. Eight digits fit in 32 bits, so the strtoul result
    // fits in uint32_t. Six digits leave the top byte 0.
    bool Colour(const std::string& token, uint32_t& out)
    {
        if ((token.size() != 6 && token.size() != 8) ||
            token.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            Fail("bad colour \"" + token + "\"");
            return false;
        }
        out = static_cast<uint32_t>(std::strtoul(token.c_str(), nullptr, 16));
        return true;
    }

    // A keyword may repeat; the last valid value wins.
    bool EmitterLine(EmitterDef& e)
    {
        const std::string& key = mTokens[0];
        if (key == "length")
            return Count(1) && Number(1, 0.001f, 3600, e.length);
        if (key == "loop")
            return Flag(e.loop);
        if (key == "interpolation")
            return Flag(e.interpolation);
        if (key == "step")
            return Count(1) && Number(1, 1, 1000, e.step);
        if (key == "delay")
            return Count(1) && Number(1, 0, 3600, e.startDelay);
        if (key == "position")
            return Pair(-kMaxMagnitude, kMaxMagnitude, e.x, e.y, false);
        Fail("unknown emitter keyword \"" + key + "\"");
        return false;
    }

    bool TypeLine(TypeDef& t)
    {
        const std::string& key = mTokens[0];
        if (key == "rate")
            return Count(1) && Number(1, 0, kMaxRate, t.rate);
        if (key == "life")
            return Pair(0.001f, 3600, t.lifeMin, t.lifeMax, true);
        if (key == "speed")
            return Pair(-kMaxMagnitude, kMaxMagnitude, t.speedMin, t.speedMax, true);
        if (key == "direction")
            return Count(1) && Number(1, -360, 360, t.direction);
        if (key == "spread")
            return Count(1) && Number(1, 0, 360, t.spread);
        if (key == "gravity")
            return Pair(-kMaxMagnitude, kMaxMagnitude, t.gravityX, t.gravityY, false);
        if (key == "size")
            return Pair(0, 4096, t.sizeStart, t.sizeEnd, false);
        if (key == "angle")
            return Pair(-3600, 3600, t.angleMin, t.angleMax, true);
        if (key == "spin")
            return Count(1) && Number(1, -36000, 36000, t.spin);
        if (key == "color")
            return Count(2) && Colour(mTokens[1], t.colorStart) && Colour(mTokens[2], t.colorEnd);
        if (key == "alpha")
            return Pair(0, 1, t.alphaStart, t.alphaEnd, false);
        if (key == "intensive")
            return Flag(t.intensive);
        if (key == "frames") {
            if (!Count(1))
                return false;
            if (mTokens[1] != "random" && mTokens[1] != "life") {
                Fail("\"frames\" takes random or life");
                return false;
            }
            t.framesOverLife = mTokens[1] == "life";
            return true;
        }
        if (key == "source") {
            // "source point" takes no values and "source rect W H" takes exactly two. A bad W or H
            // ends with the general message here, which replaces the one Number wrote.
            if (mTokens.size() == 2 && mTokens[1] == "point") {
                t.sourceRect = false;
                return true;
            }
            if (mTokens.size() == 4 && mTokens[1] == "rect" && Number(2, 0, kMaxMagnitude, t.sourceWidth) &&
                Number(3, 0, kMaxMagnitude, t.sourceHeight)) {
                t.sourceRect = true;
                return true;
            }
            Fail("\"source\" takes point or rect W H");
            return false;
        }
        if (key == "texture")
            return Texture(t);
        Fail("unknown type keyword \"" + key + "\"");
        return false;
    }

    // New frames gather in a local vector and join the type only after the per-type count check,
    // so a failing line adds no frames to the type.
    bool Texture(TypeDef& t)
    {
        if (mTokens.size() < 3) {
            Fail("\"texture\" takes a kind and its values");
            return false;
        }
        const std::string& kind = mTokens[1];
        std::vector<std::shared_ptr<const Frame>> frames;
        if (kind == "png") {
            float cols = 1, rows = 1;
            // Three tokens mean a 1 x 1 grid. Otherwise there must be exactly five tokens, with
            // both counts in 1..64.
            if (mTokens.size() != 3 && (mTokens.size() != 5 || !Number(3, 1, 64, cols) || !Number(4, 1, 64, rows))) {
                Fail("\"texture png\" takes NAME [COLS ROWS]");
                return false;
            }
            const std::string& name = mTokens[2];
            if (!Name(name))
                return false;
            // With no separator or "..", the name can only refer to a file directly in
            // mFolderPath.
            if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
                Fail("texture file name with a separator or \"..\"");
                return false;
            }
            // Counts such as 2.5 pass the range check in Number, so whole numbers are checked
            // here.
            if (cols != std::floor(cols) || rows != std::floor(rows)) {
                Fail("cell counts must be whole numbers");
                return false;
            }
            std::string reason;
            size_t decoded = 0;
            // The remaining budget is passed so PngFrames can refuse from the header, before
            // decoding. It never underflows, because mTextureBytes only grows by amounts already
            // checked against the remainder.
            if (!PngFrames(mFolderPath + name, static_cast<int>(cols), static_cast<int>(rows),
                           kMaxTextureBytesPerFile - mTextureBytes, frames, &decoded, &reason)) {
                Fail(reason);
                return false;
            }
            // The picture is counted each time a line names it, even when the registry hands back
            // frames already made.
            mTextureBytes += decoded;
        } else {
            Shape shape;
            if (kind == "disc")
                shape = Shape::Disc;
            else if (kind == "ring")
                shape = Shape::Ring;
            else if (kind == "spark")
                shape = Shape::Spark;
            else if (kind == "star")
                shape = Shape::Star;
            else {
                Fail("unknown texture kind \"" + kind + "\"");
                return false;
            }
            float size = 0;
            uint32_t colour = 0;
            // Example: "texture disc 32 FF8000" gives kind, size and colour, which is three
            // values.
            if (!Count(3) || !Number(2, 1, static_cast<float>(kMaxFrameSide), size) || !Colour(mTokens[3], colour))
                return false;
            if (size != std::floor(size)) {
                Fail("texture size must be a whole number");
                return false;
            }
            const int side = static_cast<int>(size);
            // Counted before the frame is made: a file must not make what it may not hold. A line
            // that repeats an earlier one makes nothing new.
            if (mGenerated.insert(GeneratedFrameKey(shape, side, colour)).second) {
                const size_t bytes = static_cast<size_t>(side) * static_cast<size_t>(side) * 4;
                if (bytes > kMaxTextureBytesPerFile - mTextureBytes) {
                    Fail("textures of the file over " + std::to_string(kMaxTextureBytesPerFile >> 20) + " MiB");
                    return false;
                }
                mTextureBytes += bytes;
            }
            // A repeated line still asks for the frame; the registry returns the existing one
            // while it is held.
            frames.push_back(GeneratedFrame(shape, side, colour));
        }
        // PNG cells count one each, so an 8 x 8 sheet of 64 cells fails on its own.
        if (t.frames.size() + frames.size() > static_cast<size_t>(kMaxTexturesPerType)) {
            Fail("more than 50 textures in a type");
            return false;
        }
        t.frames.insert(t.frames.end(), frames.begin(), frames.end());
        return true;
    }

    // This is a reference: ParsePtc's argument lives for the whole expression that creates and
    // runs the Parser.
    const std::string& mFolderPath;
    std::string* mError;
    std::vector<std::string> mTokens;
    int mLine = 0;
    int mEntries = 0;
    // Pixel bytes of the file's texture frames so far, and the generated ones already counted.
    size_t mTextureBytes = 0;
    std::set<std::string> mGenerated;
};

} // namespace

// A null error gets a local sink, so Fail can always write its reason.
std::unique_ptr<FolderDef> ParsePtc(const char* text, size_t size, const std::string& folderPath, std::string* error)
{
    std::string ignored;
    return Parser(folderPath, error ? error : &ignored).Run(text, size);
}

} // namespace Pavo::Magic
