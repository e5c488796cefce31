// An Image that records each drawing call and its arguments, for checking what the drawing context
// hands its destination.
#pragma once

#include "framework/images/Image.h"

#include <sstream>
#include <string>
#include <vector>

namespace PavoTest {

// Formats a rectangle as "(x,y,w,h)". For example, Rect(1,2,3,4) gives "(1,2,3,4)", so tests can
// compare recorded calls as plain strings.
inline std::string Str(const Pavo::Rect& r)
{
    std::ostringstream s;
    s << "(" << r.mX << "," << r.mY << "," << r.mWidth << "," << r.mHeight << ")";
    return s.str();
}

// Formats a colour as "rgba(r,g,b,a)" in red, green, blue, alpha order. Tests match these strings
// exactly, so changing this format changes every expected call string.
inline std::string Str(const Pavo::Color& c)
{
    std::ostringstream s;
    s << "rgba(" << c.mRed << "," << c.mGreen << "," << c.mBlue << "," << c.mAlpha << ")";
    return s.str();
}

// Each drawing override appends one text line, the method name followed by its arguments, to
// mCalls and never touches pixels. Inputs of variable length (polygon points, spans, textured
// vertices) are copied into separate vectors so a test can inspect them beyond what the line
// shows.
class RecordingImage : public Pavo::Image
{
public:
    // One entry per drawing call, kept in call order. Each entry starts with the overridden
    // method's name and then lists its arguments separated by spaces.
    std::vector<std::string> mCalls;
    // Holds only the spans of the most recent FillSpans call, because assign discards the earlier
    // ones.
    std::vector<Pavo::Span> mSpans;
    // Points of the most recent FillPolygon3D call. Each call replaces the previous contents.
    std::vector<Pavo::Point> mPolygon;
    // The value FillPolygon3D returns, so a test decides whether the 3-D polygon fill reports
    // success.
    bool mAccept3D = false;
    // Returned by DrawsIn3D, so a test can make this image report that it draws in 3-D.
    bool mIn3D = false;

    // Sets only the size and allocates no pixels, since every override records instead of drawing.
    RecordingImage(int32_t width, int32_t height)
    {
        mWidth = width;
        mHeight = height;
    }

    bool DrawsIn3D() const override { return mIn3D; }

    // The bool flag goes through the stream without boolalpha, so it appears as 1 or 0 in the
    // line. The call records and keeps the points whether it returns true or false.
    bool FillPolygon3D(const Pavo::Point* points, int32_t count, const Pavo::Rect& clip,
                       const Pavo::Color& color, int32_t drawMode, int32_t offsetX, int32_t offsetY,
                       bool flag) override
    {
        std::ostringstream s;
        s << "FillPolygon3D " << count << " " << Str(clip) << " " << Str(color) << " " << drawMode << " "
          << offsetX << "," << offsetY << " " << flag;
        mCalls.push_back(s.str());
        // count must be zero or more, and points must hold at least that many entries.
        mPolygon.assign(points, points + count);
        return mAccept3D;
    }
    void FillRectangle(const Pavo::Rect& rect, const Pavo::Color& color, int32_t drawMode) override
    {
        // The draw mode is written as a decimal number, so FillRectangle with mode 0 ends in " 0".
        mCalls.push_back("FillRectangle " + Str(rect) + " " + Str(color) + " " + std::to_string(drawMode));
    }
    void OutlineRectangle(const Pavo::Rect& rect, const Pavo::Color& color, int32_t drawMode) override
    {
        mCalls.push_back("OutlineRectangle " + Str(rect) + " " + Str(color) + " " + std::to_string(drawMode));
    }
    void ClearRectangle(const Pavo::Rect& rect) override { mCalls.push_back("ClearRectangle " + Str(rect)); }
    // The coordinates use default stream formatting: 1.5 prints as "1.5" and 2.0 prints as "2", so
    // expected strings must drop trailing zeros.
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Pavo::Color& color,
                         int32_t drawMode) override
    {
        std::ostringstream s;
        s << "DrawLineSegment " << x1 << "," << y1 << " " << x2 << "," << y2 << " " << Str(color) << " "
          << drawMode;
        mCalls.push_back(s.str());
    }
    void FillSpans(const Pavo::Span* spans, int32_t count, const Pavo::Color& color,
                   int32_t drawMode) override
    {
        // The line holds only the span count and colour; the spans themselves are kept in mSpans.
        mCalls.push_back("FillSpans " + std::to_string(count) + " " + Str(color) + " " +
                         std::to_string(drawMode));
        mSpans.assign(spans, spans + count);
    }

    // Blits record the source's width as "img<width>x<height>" so a test can tell images apart.
    static std::string Src(const Pavo::Image* src)
    {
        // src must not be null. Two distinct images of the same size produce identical text.
        return "img" + std::to_string(src->mWidth) + "x" + std::to_string(src->mHeight);
    }
    void BlitImage(Pavo::Image* src, int32_t x, int32_t y, const Pavo::Rect& srcRect, const Pavo::Color& color,
                   int32_t drawMode) override
    {
        std::ostringstream s;
        s << "BlitImage " << Src(src) << " " << x << "," << y << " " << Str(srcRect) << " " << Str(color) << " "
          << drawMode;
        mCalls.push_back(s.str());
    }
    void BlitImageSubPixel(Pavo::Image* src, float x, float y, const Pavo::Rect& srcRect, const Pavo::Rect& clip,
                           const Pavo::Color& color, int32_t drawMode) override
    {
        std::ostringstream s;
        s << "BlitImageSubPixel " << Src(src) << " " << x << "," << y << " " << Str(srcRect) << " " << Str(clip)
          << " " << Str(color) << " " << drawMode;
        mCalls.push_back(s.str());
    }
    void BlitImageRotated(Pavo::Image* src, float x, float y, const Pavo::Rect& srcRect, const Pavo::Rect& clip,
                          const Pavo::Color& color, int32_t drawMode, double angle, float centerX,
                          float centerY) override
    {
        std::ostringstream s;
        s << "BlitImageRotated " << Src(src) << " " << x << "," << y << " " << Str(srcRect) << " " << Str(clip)
          << " " << Str(color) << " " << drawMode << " " << angle << " " << centerX << "," << centerY;
        mCalls.push_back(s.str());
    }
    void BlitImageStretched(Pavo::Image* src, const Pavo::Rect& destRect, const Pavo::Rect& srcRect,
                            const Pavo::Rect& clip, const Pavo::Color& color, int32_t drawMode, bool fast) override
    {
        // std::to_string on the bool writes 1 or 0.
        mCalls.push_back("BlitImageStretched " + Src(src) + " " + Str(destRect) + " " + Str(srcRect) + " " +
                         Str(clip) + " " + Str(color) + " " + std::to_string(drawMode) + " " +
                         std::to_string(fast));
    }
    void BlitImageTransformed(Pavo::Image* src, float x, float y, const Pavo::Matrix3x3& matrix,
                              const Pavo::Rect& clip, const Pavo::Color& color, int32_t drawMode,
                              const Pavo::Rect& srcRect, bool smooth) override
    {
        std::ostringstream s;
        // Only the top two matrix rows are written, as "[a,b,c;d,e,f]". Matrices that differ only
        // in the third row therefore record the same line.
        s << "BlitImageTransformed " << Src(src) << " " << x << "," << y << " [" << matrix.m[0][0] << ","
          << matrix.m[0][1] << "," << matrix.m[0][2] << ";" << matrix.m[1][0] << "," << matrix.m[1][1] << ","
          << matrix.m[1][2] << "] " << Str(clip) << " " << Str(color) << " " << drawMode << " " << Str(srcRect)
          << " " << smooth;
        mCalls.push_back(s.str());
    }
    void BlitTexturedTriangles(Pavo::Image* src, const Pavo::TexturedVertex* vertices, int32_t triangleCount,
                               const Pavo::Rect& clip, const Pavo::Color& color, int32_t drawMode, float offsetX,
                               float offsetY, bool smooth) override
    {
        std::ostringstream s;
        s << "BlitTexturedTriangles " << Src(src) << " " << triangleCount << " " << Str(clip) << " " << Str(color)
          << " " << drawMode << " " << offsetX << "," << offsetY << " " << smooth;
        mCalls.push_back(s.str());
        // Unlike spans and polygon points, vertices accumulate across calls, three per triangle.
        // For example, two calls of 2 triangles each leave 12 vertices.
        mVertices.insert(mVertices.end(), vertices, vertices + 3 * triangleCount);
    }
    void BlitImageMirrored(Pavo::Image* src, int32_t x, int32_t y, const Pavo::Rect& srcRect,
                           const Pavo::Color& color, int32_t drawMode) override
    {
        std::ostringstream s;
        s << "BlitImageMirrored " << Src(src) << " " << x << "," << y << " " << Str(srcRect) << " " << Str(color)
          << " " << drawMode;
        mCalls.push_back(s.str());
    }
    void BlitImageStretchedMirrored(Pavo::Image* src, const Pavo::Rect& destRect, const Pavo::Rect& srcRect,
                                    const Pavo::Rect& clip, const Pavo::Color& color, int32_t drawMode,
                                    bool fast) override
    {
        mCalls.push_back("BlitImageStretchedMirrored " + Src(src) + " " + Str(destRect) + " " + Str(srcRect) +
                         " " + Str(clip) + " " + Str(color) + " " + std::to_string(drawMode) + " " +
                         std::to_string(fast));
    }

    // Every vertex passed to BlitTexturedTriangles, in call order, kept until a test clears the
    // vector.
    std::vector<Pavo::TexturedVertex> mVertices;
};

} // namespace PavoTest
