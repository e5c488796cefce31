// An Image that records each drawing call and its arguments, for checking what the drawing context
// hands its destination.
#pragma once

#include "framework/images/Image.h"

#include <sstream>
#include <string>
#include <vector>

namespace PavoTest {

inline std::string Str(const Pavo::Rect& r)
{
    std::ostringstream s;
    s << "(" << r.mX << "," << r.mY << "," << r.mWidth << "," << r.mHeight << ")";
    return s.str();
}

inline std::string Str(const Pavo::Color& c)
{
    std::ostringstream s;
    s << "rgba(" << c.mRed << "," << c.mGreen << "," << c.mBlue << "," << c.mAlpha << ")";
    return s.str();
}

class RecordingImage : public Pavo::Image
{
public:
    std::vector<std::string> mCalls;
    std::vector<Pavo::Span> mSpans;
    std::vector<Pavo::Point> mPolygon;
    bool mAccept3D = false;
    bool mIn3D = false;

    RecordingImage(int32_t width, int32_t height)
    {
        mWidth = width;
        mHeight = height;
    }

    bool DrawsIn3D() const override { return mIn3D; }

    bool FillPolygon3D(const Pavo::Point* points, int32_t count, const Pavo::Rect& clip,
                       const Pavo::Color& color, int32_t drawMode, int32_t offsetX, int32_t offsetY,
                       bool flag) override
    {
        std::ostringstream s;
        s << "FillPolygon3D " << count << " " << Str(clip) << " " << Str(color) << " " << drawMode << " "
          << offsetX << "," << offsetY << " " << flag;
        mCalls.push_back(s.str());
        mPolygon.assign(points, points + count);
        return mAccept3D;
    }
    void FillRectangle(const Pavo::Rect& rect, const Pavo::Color& color, int32_t drawMode) override
    {
        mCalls.push_back("FillRectangle " + Str(rect) + " " + Str(color) + " " + std::to_string(drawMode));
    }
    void OutlineRectangle(const Pavo::Rect& rect, const Pavo::Color& color, int32_t drawMode) override
    {
        mCalls.push_back("OutlineRectangle " + Str(rect) + " " + Str(color) + " " + std::to_string(drawMode));
    }
    void ClearRectangle(const Pavo::Rect& rect) override { mCalls.push_back("ClearRectangle " + Str(rect)); }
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
        mCalls.push_back("FillSpans " + std::to_string(count) + " " + Str(color) + " " +
                         std::to_string(drawMode));
        mSpans.assign(spans, spans + count);
    }
};

} // namespace PavoTest
