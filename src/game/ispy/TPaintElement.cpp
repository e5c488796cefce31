/*
 * Implements the layer sprites and the animated elements of a hidden-object picture. The
 * TPaintElement constructor makes one LayerSprite per layers-ini key that belongs to the element.
 * Each sprite's image is either read at once or queued in PendingFrameImages for a later loading
 * step. The constructor then reads the element's find-list keys and timing from the picture ini
 * and subscribes to the tick message. Each tick reaches Update through OnMessage, which advances
 * the element's own clock and picks mCurrent by mode. LayerSprite::IsOpaqueAt maps a picture point
 * back into image pixels for hit tests.
 */
#include "src/game/ispy/TPaintElement.h"

#include "src/game/ispy/TPicture.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Vector2F.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/IniFile.h"
#include "platform/win32/WinRand.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace Pavo {

namespace {

bool EndsWith(const std::string& text, const char* tail)
{
    // The size check comes first so the compare offset cannot wrap below zero.
    const size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Float to int toward zero, defined for every input (NaN gives 0, the rest saturates).
int TruncToInt(double value)
{
    // NaN is the only value unequal to itself.
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Takes whole periods off the clock. Repeated subtraction as the animation always did, except
// where it cannot get anywhere in float precision (a tiny period or a huge clock): then the
// remainder directly, so no frame tick can hang.
void WrapTime(float& time, float period)
{
    int steps = 0;
    while (time >= period) {
        const float next = time - period;
        // Example: at time 1e8 with period 0.01, 1e8 - 0.01 rounds back to 1e8, so next is not
        // below time and fmod takes over.
        if (!(next < time) || ++steps > 4096) {
            time = static_cast<float>(std::fmod(static_cast<double>(time), static_cast<double>(period)));
            return;
        }
        time = next;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

LayerSprite::~LayerSprite()
{
    // Only an image the sprite owns is deleted.
    ReleaseImage();
}

void LayerSprite::SetImage(Image* image)
{
    // The old image goes first, and the source is reset to the whole new image, or to an empty
    // rect for null.
    ReleaseImage();
    mImage = image;
    mOwnsImage = false;
    mAwaitingImage = false;
    SetFullSource();
}

void LayerSprite::ReleaseImage()
{
    if (mOwnsImage) {
        delete mImage;
        mImage = nullptr;
        mOwnsImage = false;
    }
}

void LayerSprite::SetFullSource()
{
    mSource = mImage != nullptr ? Rect(0, 0, mImage->GetWidth(), mImage->GetHeight()) : Rect(0, 0, 0, 0);
}

bool LayerSprite::IsOpaqueAt(float x, float y) const
{
    // Only a MemoryImage exposes pixels, so any other image type counts as not opaque.
    auto* image = dynamic_cast<MemoryImage*>(mImage);
    if (image == nullptr)
        return false;
    // The buffer is indexed with the source width, which only holds for a source inside the image.
    if (mSource.mX < 0 || mSource.mY < 0 || mSource.mWidth <= 0 || mSource.mHeight <= 0 ||
        mSource.mWidth > image->GetWidth() - mSource.mX || mSource.mHeight > image->GetHeight() - mSource.mY)
        return false;
    // The scale divides the offset below, so a zero or non-finite divisor is rejected rather than
    // giving infinite coordinates.
    const float divX = static_cast<float>(mFactorX) * mScaleX;
    const float divY = static_cast<float>(mFactorY) * mScaleY;
    if (divX == 0.0f || divY == 0.0f || !std::isfinite(divX) || !std::isfinite(divY))
        return false;

    // The offset from the sprite's corner is rotated by mAngle, divided by the scale and shifted
    // by the origin. Example: angle 0, factor 1, scale 2, origin 0, sprite at (10, 10), point (14,
    // 16) gives u 2, v 3.
    const float dx = x - mX;
    const float dy = y - mY;
    const float sn = std::sin(mAngle);
    const float cs = std::cos(mAngle);
    const float u = (dx * cs - dy * sn) / divX + mOriginX;
    const float v = (dy * cs + dx * sn) / divY + mOriginY;
    if (!std::isfinite(u) || !std::isfinite(v))
        return false;
    // trunc rounds toward zero, so a u between -1 and 0 becomes -0 and passes as column 0.
    const float fx = std::trunc(u);
    const float fy = std::trunc(v);
    if (fx < static_cast<float>(mSource.mX) || fx >= static_cast<float>(mSource.mX) + mSource.mWidth ||
        fy < static_cast<float>(mSource.mY) || fy >= static_cast<float>(mSource.mY) + mSource.mHeight)
        return false;
    const uint32_t* pixels = image->GetPixels();
    if (pixels == nullptr)
        return false;
    const size_t index = static_cast<size_t>(mSource.mWidth) * static_cast<size_t>(fy) + static_cast<size_t>(fx);
    // The top byte of a pixel is alpha, so any non-zero alpha counts as a hit.
    return (pixels[index] & 0xFF000000u) != 0;
}

// ---------------------------------------------------------------------------------------------

TPaintElement::TPaintElement(const std::string& name, const std::string& folder, IniFile& layersIni,
                             IniFile& picIni, bool loadNow)
    : mName(name)
{
    // The length test keeps a bare "_fx" from counting.
    mIsEffect = name.size() > 3 && EndsWith(name, "_fx");

    std::vector<std::string> keys;
    layersIni.GetKeyNames("", keys);
    // Alpha and depth of an earlier frame carry over a value too short to give them.
    int alpha = 255;
    // A key belongs to the element when it equals the name or starts with the name and a slash.
    // For "lamp", "lamp" and "lamp/2" match but "lamp2" does not.
    for (const std::string& key : keys) {
        if (key != name && !(key.size() > name.size() && key.compare(0, name.size(), name) == 0 &&
                             key[name.size()] == '/'))
            continue;

        const std::string value = layersIni.GetString("", key, "");
        int x = 0;
        int y = 0;
        int unused[3] = {};
        int readAlpha = 0;
        int readDepth = 0;
        // All seven numbers are needed: x, y, three ignored, alpha, depth. With fewer, the frame
        // sits at 0, 0 and keeps the earlier alpha and depth.
        if (std::sscanf(value.c_str(), "%d%d%d%d%d%d%d", &x, &y, &unused[0], &unused[1], &unused[2], &readAlpha,
                        &readDepth) == 7) {
            alpha = readAlpha;
            mDepth = readDepth;
        } else {
            x = 0;
            y = 0;
        }
        // Example: alpha 128 gives 0x80FFFFFF.
        mColour = (static_cast<uint32_t>(alpha) << 24) + 0xFFFFFFu;

        auto* sprite = new LayerSprite;
        // The half pixel added here is taken off again by GetPosition.
        sprite->mX = static_cast<float>(x) + 0.5f;
        sprite->mY = static_cast<float>(y) + 0.5f;
        const std::string path = folder + key;
        if (loadNow) {
            sprite->SetImage(gAppBase != nullptr ? gAppBase->GetImage(path, true) : nullptr);
        } else {
            sprite->mAwaitingImage = true;
            PendingFrameImages().push_back(ElementFrame{path, sprite});
        }
        // Only the first frame decides: a loaded image must be non-null, and a deferred one must
        // exist on file.
        if (mFrames.empty())
            mFirstImageFound = loadNow ? sprite->mImage != nullptr : ImageLib::ImageFileExists(path.c_str(), true);
        mFrames.push_back(ElementFrame{path, sprite});

        // The effect is named by the key without "_effect" and the character before it; a key too
        // short to hold a name makes none.
        if (mEffect == nullptr && EndsWith(key, "_effect") && key.size() > 8) {
            // Example: "room/smoke1_effect" loses eight characters to "room/smoke", then keeps the
            // part after the last slash, "smoke".
            std::string effectName = key.substr(0, key.size() - 8);
            const size_t slash = effectName.rfind('/');
            if (slash != std::string::npos)
                effectName = effectName.substr(slash + 1);
            mEffect = CreateParticleEffect(effectName);
            // The effect starts at this frame's position and loops. mIsEffect then makes CanBeHit
            // refuse the element.
            mEffect->StartAt(Vector2F(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            mEffect->SetLooping(true);
            mIsEffect = true;
        }
    }

    const std::string names = picIni.GetString("", name, "");
    size_t start = 0;
    // The names are split on '/' and empty pieces are skipped; "<=" lets the piece after the last
    // slash be taken. Example: "a//b/" gives "a" and "b".
    while (start <= names.size()) {
        size_t end = names.find('/', start);
        if (end == std::string::npos)
            end = names.size();
        if (end > start)
            mNames.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    mPeriodAsRead = picIni.NextFloat(mPeriod);
    mMode = picIni.NextInt(mMode);
    // The pause passes through int, so a fractional value is dropped to whole seconds.
    mPause = static_cast<float>(picIni.NextInt(static_cast<int>(mPause)));
    // The loop modes take whole periods off the clock: without a positive period they never end.
    mPeriod = mPeriodAsRead;
    // The test rejects zero, negatives, NaN (every comparison with it is false) and infinity.
    if (!(mPeriod > 0.0f) || !std::isfinite(mPeriod)) {
        PLOG_INFO("hog element \"%s\": period %g taken as 1 (\"%s\")", mName.c_str(),
                  static_cast<double>(mPeriodAsRead), picIni.mPath.c_str());
        mPeriod = 1.0f;
    }

    // Rewind gets the period minus one only when that is positive: a period of 3 passes 2.
    if (mEffect != nullptr && mPeriod - 1.0f > 0.0f)
        mEffect->Rewind(mPeriod - 1.0f);
    // Mode 2 begins waiting; the other modes never read the phase.
    mPausePhase = mMode == 2 ? 2 : 0;
    Subscribe(kMsgTick);
}

TPaintElement::~TPaintElement()
{
    // The board's loading step must not fill a sprite that is gone.
    std::deque<ElementFrame>& pending = PendingFrameImages();
    // Every queued entry for one of this element's sprites is removed before any sprite is
    // deleted.
    for (const ElementFrame& frame : mFrames) {
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const ElementFrame& entry) { return entry.mSprite == frame.mSprite; }),
                      pending.end());
    }
    for (ElementFrame& frame : mFrames) {
        // The element deletes the images its sprites do not own, and clears each pointer before
        // deleting the sprite.
        if (!frame.mSprite->mOwnsImage)
            delete frame.mSprite->mImage;
        frame.mSprite->mImage = nullptr;
        delete frame.mSprite;
    }
    delete mEffect;
}

void TPaintElement::OnMessage(int id, TMessenger*, TMessageData* data)
{
    // A tick without data is ignored.
    if (id == kMsgTick && data != nullptr)
        Update(data->mDt);
}

void TPaintElement::SetInactive(bool inactive)
{
    mInactive = inactive;
}

void TPaintElement::OnTransformValue(FloatTransformer*, float value, int id)
{
    // A new value marks the channel unfinished until its finished callback arrives.
    mTweenValues[id] = value;
    mTweenDone[id] = false;
}

void TPaintElement::OnTransformFinished(FloatTransformer*, int id)
{
    mTweenDone[id] = true;
}

bool TPaintElement::CanBeHit() const
{
    if (mDepth == 0 || mIsEffect || mFrames.empty())
        return false;
    const LayerSprite& first = *mFrames.front().mSprite;
    // A deferred image that turned out unreadable leaves the frame empty for good.
    return first.mImage != nullptr || (first.mAwaitingImage && mFirstImageFound);
}

Point TPaintElement::GetPosition() const
{
    if (mCurrent == nullptr)
        return Point(0, 0);
    // Subtracting 0.5 undoes the offset added at construction; TruncToInt saturates huge values.
    return Point(TruncToInt(mCurrent->mX - 0.5f), TruncToInt(mCurrent->mY - 0.5f));
}

void TPaintElement::ResetFrame()
{
    if (mFrames.empty())
        return;
    mCurrent = mFrames.front().mSprite;
    mHighlight = 0;
    mScale = 1.0f;
}

void TPaintElement::SaveToIni(IniFile& ini) const
{
    std::string value;
    // The names are joined with '/', the reverse of the constructor's split.
    for (size_t i = 0; i < mNames.size(); ++i) {
        if (i > 0)
            value += '/';
        value += mNames[i];
    }
    char numbers[128];
    // The period is written as read, not the corrected one. Example: names a and b, period 2, mode
    // 0, pause 1 give "a/b,2.00,0,1.00".
    std::snprintf(numbers, sizeof numbers, ",%.2f,%d,%.2f", static_cast<double>(mPeriodAsRead), mMode,
                  static_cast<double>(mPause));
    value += numbers;
    std::string key = mName;
    // Only ASCII capitals are lowered.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // Without a current section nothing is written.
    if (ini.mCurrentSection == nullptr)
        return;
    ini.mCurrentSection->SetValue(key, value);
}

void TPaintElement::ShowFrameAt(float position)
{
    if (mFrames.empty())
        return;
    // Rounding can carry the index one past either end at the limits of a period.
    const int last = static_cast<int>(mFrames.size()) - 1;
    // Example: with 4 frames, a position of 4.0 clamps to frame 3.
    const int index = std::clamp(TruncToInt(position), 0, last);
    mCurrent = mFrames[static_cast<size_t>(index)].mSprite;
}

void TPaintElement::Update(float dt)
{
    // The effect advances in every mode, even in modes that show no frames.
    mTime += dt;
    if (mEffect != nullptr)
        mEffect->Update(dt);

    const float n = static_cast<float>(mFrames.size());
    switch (mMode) {
    case 0:
        // Example: 4 frames, period 2, time 1.3 give position 2.6, so frame 2.
        WrapTime(mTime, mPeriod);
        ShowFrameAt(n * mTime / mPeriod);
        break;
    case 1:
        // One cycle is two periods, forward then backward. Example: 4 frames, period 1, time 1.25
        // give 4 × 0.75 = 3, so frame 3.
        if (mTime >= 2.0f * mPeriod)
            mTime -= 2.0f * mPeriod;
        if (mTime < mPeriod)
            ShowFrameAt(n * mTime / mPeriod);
        else
            ShowFrameAt(n * (1.0f - (mTime - mPeriod) / mPeriod));
        break;
    case 2:
        if (mPausePhase == 2) {
            if (mTime >= mPause) {
                mPausePhase = 1;
                mTime = 0.0f;
            }
        } else if (mTime >= mPeriod) {
            mPausePhase = 2;
            const int r = rand() % 100;
            // r × 0.5 / 100 − 0.25 lies in [−0.25, 0.245], so the wait until mTime reaches the
            // pause lasts 0.755 to 1.25 pauses. Example: pause 4 and r 0 start the clock at −1, a
            // wait of 5 s.
            mTime = static_cast<float>((r * 0.5 / 100.0 - 0.25) * static_cast<double>(mPause));
            ShowFrameAt(0.0f);
        } else {
            ShowFrameAt(n * mTime / mPeriod);
        }
        break;
    case 4:
        // Mode 4 only keeps its clock in range and leaves the frame as it is.
        WrapTime(mTime, mPeriod);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

void SortPaintElementsByDepth(std::vector<TPaintElement*>& list)
{
    // Neighbours swap only on a strictly smaller depth, so equal depths keep their order; passes
    // repeat until one makes no swap.
    if (list.size() < 2)
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 1; i < list.size(); ++i) {
            if (list[i]->mDepth < list[i - 1]->mDepth) {
                std::swap(list[i], list[i - 1]);
                swapped = true;
            }
        }
    }
}

} // namespace Pavo
