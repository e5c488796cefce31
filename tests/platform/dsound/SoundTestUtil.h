// Shared by the sound tests: sounds made by sox in a scratch folder, a tap on the mixed output,
// and measures of what was heard.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dsound/Mixer.h"
#include "platform/dsound/RiffWave.h"

namespace SoundTest {

// A fresh folder under the system's temporary folder, removed with the object, or at exit when
// the process ends without unwinding (a death test's child).
class ScratchDir
{
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-sound-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            mPath = pattern;
            Live().push_back(mPath);
        }
        static bool registered = (std::atexit([] {
                                      std::error_code ec;
                                      for (const std::string& path : Live())
                                          std::filesystem::remove_all(path, ec);
                                  }),
                                  true);
        (void)registered;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ec);
        auto& live = Live();
        live.erase(std::remove(live.begin(), live.end(), mPath), live.end());
    }
    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    static std::vector<std::string>& Live()
    {
        static std::vector<std::string> paths;
        return paths;
    }

    std::string mPath;
};

// Runs a shell command; fails the test when it does not succeed.
inline bool Run(const std::string& command)
{
    int rc = std::system((command + " 2>/dev/null").c_str());
    EXPECT_EQ(rc, 0) << "command failed: " << command;
    return rc == 0;
}

// Output of a shell command.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A WAV file made by sox: `synth` is sox's synth effect arguments, e.g. "sine 1000".
inline bool MakeWav(const std::string& path, uint32_t rate, int channels, int bits, double seconds,
                    const std::string& synth, const std::string& effects = "")
{
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "sox -D -n -r %u -c %d -b %d %s %s '%s' synth %.6f %s %s", rate, channels, bits,
                  bits == 8 ? "-e unsigned-integer" : "-e signed-integer", "-t wav", path.c_str(), seconds,
                  synth.c_str(), effects.c_str());
    return Run(cmd);
}

// The PCM of a WAV file made by sox, as the stand-in's reader sees it.
inline Pavo::Audio::PcmData LoadWav(const std::string& path)
{
    Pavo::Audio::PcmData data;
    std::vector<uint8_t> image = ReadFile(path);
    EXPECT_TRUE(Pavo::Audio::ParsePcmWave(image.data(), image.size(), data)) << path;
    return data;
}

// Collects every frame the mixer renders while it lives.
class MixTap
{
public:
    explicit MixTap(Pavo::Audio::Mixer& mixer = Pavo::Audio::Mixer::Instance()) : mMixer(mixer)
    {
        mId = mMixer.AddSink([this](const int16_t* s, uint32_t frames) { samples.insert(samples.end(), s, s + 2 * frames); });
    }
    ~MixTap() { mMixer.RemoveSink(mId); }
    size_t Frames()
    {
        mMixer.Sync();
        return samples.size() / 2;
    }
    int16_t Left(size_t frame) { return At(frame, 0); }
    int16_t Right(size_t frame) { return At(frame, 1); }
    // One channel (0 left, 1 right) of frames [from, to), rendered up to the clock first.
    std::vector<int16_t> Channel(int channel, size_t from, size_t to)
    {
        mMixer.Sync();
        std::vector<int16_t> out;
        for (size_t i = from; i < to && 2 * i + 1 < samples.size(); ++i)
            out.push_back(samples[2 * i + channel]);
        return out;
    }
    std::vector<int16_t> samples;

private:
    int16_t At(size_t frame, int channel)
    {
        if (2 * frame + 1 >= samples.size())
            mMixer.Sync();
        EXPECT_LT(2 * frame + 1, samples.size());
        return 2 * frame + 1 < samples.size() ? samples[2 * frame + channel] : 0;
    }

    Pavo::Audio::Mixer& mMixer;
    int mId;
};

inline double Rms(const std::vector<int16_t>& v)
{
    if (v.empty())
        return 0;
    double sum = 0;
    for (int16_t s : v)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// Strength of one frequency (Goertzel), normalised by length.
inline double ToneStrength(const std::vector<int16_t>& v, double hz, double rate)
{
    double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (int16_t x : v) {
        double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return std::sqrt(std::max(power, 0.0)) / static_cast<double>(v.size() ? v.size() : 1);
}

// The frequency of a steady tone, from its rising zero crossings.
inline double ToneFrequency(const std::vector<int16_t>& v, double rate)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i - 1] < 0 && v[i] >= 0) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return (crossings - 1) * rate / (last - first);
}

// Where a smooth stereo signal (sines well below 1 kHz, interleaved left, right) breaks: a splice,
// a skipped or repeated stretch or a run of silence moves a sample far from the curve, which its
// second difference shows; a clean sine's stays far below `limit`.  Judged from frame `from` on, in
// both channels or only in `channel` (0 left, 1 right).
struct SeamReport
{
    size_t seams = 0; // samples whose second difference is above the limit
    int worst = 0;    // the largest second difference
    size_t worstAt = 0; // its frame
    std::vector<size_t> at; // the frame of each seam, in order
};

inline SeamReport FindSeams(const std::vector<int16_t>& stereo, size_t from, int limit = 1000, int channel = -1)
{
    SeamReport report;
    const size_t frames = stereo.size() / 2;
    for (size_t i = std::max<size_t>(from, 2); i < frames; ++i)
        for (size_t c = channel < 0 ? 0 : channel; c < (channel < 0 ? 2u : channel + 1u); ++c) {
            const int d2 = std::abs(stereo[2 * i + c] - 2 * stereo[2 * (i - 1) + c] + stereo[2 * (i - 2) + c]);
            if (d2 > limit) {
                ++report.seams;
                report.at.push_back(i);
            }
            if (d2 > report.worst) {
                report.worst = d2;
                report.worstAt = i;
            }
        }
    return report;
}

// Rising zero crossings of one channel of interleaved stereo from frame `from` on: the cycles of
// a steady tone.
inline size_t RisingCrossings(const std::vector<int16_t>& stereo, int channel, size_t from = 0)
{
    size_t count = 0;
    for (size_t i = std::max<size_t>(from, 1); i < stereo.size() / 2; ++i)
        count += stereo[2 * (i - 1) + channel] < 0 && stereo[2 * i + channel] >= 0;
    return count;
}

} // namespace SoundTest
