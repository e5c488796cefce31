// The wave-out volume through the mixer calls, and PlaySoundA.
#include "tests/platform/dsound/DSoundTestUtil.h"

#include <cstdlib>
#include <fstream>

#include "platform/dsound/WinMM.h"

using SoundTest::MixTap;

namespace {

// The calls in the order the sound manager makes them; false when one fails.
bool OpenVolumeControl(HMIXER& mixer, MIXERCONTROLA& control)
{
    // Only mixer device 0 exists; WrongQueriesAreRefused shows that device 1 gets
    // MMSYSERR_BADDEVICEID.
    if (mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
        return false;
    // The line is looked up by component type, wave-out source, and its dwLineID is what the
    // control query below needs.
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    if (mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                          MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return false;
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    // The result buffer holds exactly one MIXERCONTROLA, and cbmxctrl must give its size.
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    // ONEBYTYPE asks the line for its single control of the volume type; a type the line lacks
    // gives MIXERR_INVALLINE.
    return mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(mixer), &controls,
                                 MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR;
}

// Builds one details block for `channels` unsigned values of a control; `set` picks the set or get
// call, and the raw MMRESULT goes back so tests can compare exact error codes.
MMRESULT VolumeDetails(HMIXER mixer, DWORD controlId, MIXERCONTROLDETAILS_UNSIGNED* values, DWORD channels, bool set)
{
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = controlId;
    d.cChannels = channels;
    // cbDetails is the size of one value, not of the array; the array length comes from cChannels.
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    d.paDetails = values;
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    return set ? mixerSetControlDetails(object, &d, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE)
               : mixerGetControlDetailsA(object, &d, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
}

} // namespace

class WaveOutVolumeTest : public DSoundTest
{
protected:
    // The process-wide mixer keeps its output volume between tests, so restoring 65535 on both
    // sides keeps later tests' mixes unscaled even when a test stops at a failed assertion.
    void TearDown() override
    {
        Pavo::Audio::Mixer::Instance().SetOutputVolume(65535, 65535);
        DSoundTest::TearDown();
    }
};

TEST_F(WaveOutVolumeTest, OneVolumeControlFullAtStartScalesTheWholeMix)
{
    HMIXER mixer = nullptr;
    MIXERCONTROLA control{};
    ASSERT_TRUE(OpenVolumeControl(mixer, control));
    EXPECT_EQ(control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(control.Bounds.dwMinimum, 0u);
    EXPECT_EQ(control.Bounds.dwMaximum, 65535u);
    MIXERCONTROLDETAILS_UNSIGNED value{};
    // A one-channel read before any change reports the full 65535.
    ASSERT_EQ(VolumeDetails(mixer, control.dwControlID, &value, 1, false), MMSYSERR_NOERROR);
    EXPECT_EQ(value.dwValue, 65535u);

    std::string path = dir.File("tone.wav");
    // 0.1 s of 44100 Hz stereo is 4410 frames, the count checked after 100 ms of clock below.
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.1, "sine 500", "vol 0.8"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    IDirectSoundBuffer* b = MakeBuffer(data);
    // 16384 of 65535 is about a quarter of full volume.
    value.dwValue = 16384;
    ASSERT_EQ(VolumeDetails(mixer, control.dwControlID, &value, 1, true), MMSYSERR_NOERROR);
    // The tap is added after the volume change and before Play, so its frame 0 is the buffer's
    // first frame.
    MixTap tap;
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    PavoClockAdvance(100);
    ASSERT_EQ(tap.Frames(), 4410u);
    for (uint32_t i = 0; i < 4410; ++i) {
        // The left sample of frame i is bytes 4i and 4i+1, little-endian. For a sample of 10000
        // the expected output is 10000 * 16384 / 65535 = 2500 after integer division.
        int16_t s = static_cast<int16_t>(data.bytes[4 * i] | (data.bytes[4 * i + 1] << 8));
        ASSERT_EQ(tap.Left(i), static_cast<int16_t>(s * 16384 / 65535)) << i;
    }
    // Two channels read and set apart.
    MIXERCONTROLDETAILS_UNSIGNED both[2] = {{1000}, {40000}};
    // Left is set to 1000 and right to 40000 in one call.
    ASSERT_EQ(VolumeDetails(mixer, control.dwControlID, both, 2, true), MMSYSERR_NOERROR);
    MIXERCONTROLDETAILS_UNSIGNED read[2] = {};
    ASSERT_EQ(VolumeDetails(mixer, control.dwControlID, read, 2, false), MMSYSERR_NOERROR);
    EXPECT_EQ(read[0].dwValue, 1000u);
    EXPECT_EQ(read[1].dwValue, 40000u);
    // A one-channel read after the two-channel set is expected to give the right side's 40000, not
    // the left's 1000.
    ASSERT_EQ(VolumeDetails(mixer, control.dwControlID, &value, 1, false), MMSYSERR_NOERROR);
    EXPECT_EQ(value.dwValue, 40000u);
    value.dwValue = 70000; // beyond the bounds: the top
    ASSERT_EQ(VolumeDetails(mixer, control.dwControlID, &value, 1, true), MMSYSERR_NOERROR);
    ASSERT_EQ(VolumeDetails(mixer, control.dwControlID, &value, 1, false), MMSYSERR_NOERROR);
    // The 70000 written above is held at the control's maximum bound.
    EXPECT_EQ(value.dwValue, 65535u);
    EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
    // After the first close the handle is no longer accepted.
    EXPECT_EQ(mixerClose(mixer), MMSYSERR_INVALHANDLE);
    b->Release();
}

TEST_F(WaveOutVolumeTest, WrongQueriesAreRefused)
{
    HMIXER mixer = nullptr;
    // Any device number but 0 is a bad id, and a null out-pointer is a parameter error, before a
    // valid open.
    EXPECT_EQ(mixerOpen(&mixer, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixerOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);
    ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS + 3; // a line that does not exist
    EXPECT_EQ(mixerGetLineInfoA(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MIXERR_INVALLINE);
    // A cbStruct smaller than MIXERLINEA is refused as a bad parameter, checked before the line
    // type.
    line.cbStruct = 20;
    EXPECT_EQ(mixerGetLineInfoA(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_INVALPARAM);
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    // Mixer 0 by number works as well as by handle.
    EXPECT_EQ(mixerGetLineInfoA(nullptr, &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_NOERROR);
    // The wave-out line reports exactly one control, the volume control.
    EXPECT_EQ(line.cControls, 1u);
    MIXERCONTROLA control{};
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME + 1; // mute is not there
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    EXPECT_EQ(mixerGetLineControlsA(object, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE),
              MIXERR_INVALLINE);
    MIXERCONTROLDETAILS_UNSIGNED value{};
    // Control id 99 is unknown; control 1 with three channels is refused as a bad parameter.
    EXPECT_EQ(VolumeDetails(mixer, 99, &value, 1, false), MIXERR_INVALCONTROL);
    EXPECT_EQ(VolumeDetails(mixer, 1, &value, 3, false), MMSYSERR_INVALPARAM);
    // The handle value kept in `object` is refused once the mixer is closed.
    mixerClose(mixer);
    EXPECT_EQ(mixerGetLineInfoA(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_INVALHANDLE);
}

class PlaySoundTest : public DSoundTest
{
protected:
    // The base SetUp runs first so that `dir` exists when the trace path is built in it; setenv
    // overwrites any earlier value.
    void SetUp() override
    {
        DSoundTest::SetUp();
        trace = dir.File("trace.txt");
        setenv("PAVO_TRACE", trace.c_str(), 1);
    }
    void TearDown() override
    {
        // A null name stops anything a test left playing, looping sounds included.
        PlaySoundA(nullptr, nullptr, 0);
        unsetenv("PAVO_TRACE");
        DSoundTest::TearDown();
    }
    // Only cat's standard output is kept, so a trace file that was never written reads as an empty
    // string.
    std::string Trace() { return SoundTest::Output("cat '" + trace + "'"); }
    std::string trace;
};

TEST_F(PlaySoundTest, MissingFileAnswersFalseAndIsTraced)
{
    // A Windows path that does not exist here, so the file cannot be opened.
    const char* name = "c:\\windows\\media\\Windows XP Menu Command.wav";
    MixTap tap;
    EXPECT_FALSE(PlaySoundA(name, nullptr, SND_ASYNC | SND_FILENAME));
    PavoClockAdvance(50);
    // Nothing reached the mix: the RMS over every frame tapped so far is exactly 0.
    EXPECT_EQ(SoundTest::Rms(tap.Channel(0, 0, tap.Frames())), 0.0);
    // The C++ literal holds two backslashes for each one in the name, so the trace is expected to
    // write each backslash of the file name doubled.
    EXPECT_NE(Trace().find("PlaySound file=\"c:\\\\windows\\\\media\\\\Windows XP Menu Command.wav\" not played"),
              std::string::npos)
        << Trace();
    // Not a WAV file either.
    std::ofstream(dir.File("text.wav")) << "hello";
    // A file that exists but holds only five text bytes is also refused.
    EXPECT_FALSE(PlaySoundA(dir.File("text.wav").c_str(), nullptr, SND_ASYNC | SND_FILENAME));
}

TEST_F(PlaySoundTest, WavFilePlaysThroughTheMixerOnce)
{
    std::string path = dir.File("ding.wav");
    // 0.1 s of 22050 Hz mono is heard on the 44100 Hz stereo mix as 4410 frames.
    ASSERT_TRUE(SoundTest::MakeWav(path, 22050, 1, 16, 0.1, "sine 880"));
    MixTap tap;
    ASSERT_TRUE(PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME));
    // 300 ms of clock renders 13230 frames at 44100 Hz, more than the sound lasts.
    PavoClockAdvance(300);
    std::vector<int16_t> heard = tap.Channel(0, 0, tap.Frames());
    ASSERT_EQ(heard.size(), 13230u);
    // The first 4400 frames must still measure 880 Hz within 5 Hz after conversion to the mix
    // rate.
    EXPECT_NEAR(SoundTest::ToneFrequency(std::vector<int16_t>(heard.begin(), heard.begin() + 4400), 44100), 880, 5);
    // Everything after the sound's 4410 frames is silent, so it did not repeat.
    EXPECT_EQ(SoundTest::Rms(std::vector<int16_t>(heard.begin() + 4410, heard.end())), 0.0) << "played once";
    EXPECT_NE(Trace().find("PlaySound file=\"" + path + "\" played"), std::string::npos) << Trace();
    // A null name stops what plays.
    ASSERT_TRUE(PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_LOOP));
    PavoClockAdvance(10);
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    // Only frames rendered after the stop call are measured.
    size_t before = tap.Frames();
    PavoClockAdvance(10);
    EXPECT_EQ(SoundTest::Rms(tap.Channel(0, before, tap.Frames())), 0.0);
}
