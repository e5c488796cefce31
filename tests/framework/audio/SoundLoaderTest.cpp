// The sound file loaders on files made by sox and oggenc, and on RIFF files with the program's
// own chunks built around sox's PCM.
#include "tests/framework/audio/AudioTestUtil.h"

#include <dirent.h>

#include <cmath>
#include <fstream>

#include "platform/win32/WinFile.h"

using Pavo::DSoundManager;

namespace {

// A four-character chunk id and its body; WriteRiff neither checks the id's length nor pads an odd
// body.
struct Chunk
{
    std::string id;
    std::vector<uint8_t> bytes;
};

// Appends the low n bytes of v, least significant first; n=2 of 0x1234 gives 0x34, 0x12.
void PutLE(std::vector<uint8_t>& out, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A RIFF/WAVE file of the chunks in order, each stored with its exact size.
void WriteRiff(const std::string& path, const std::vector<Chunk>& chunks)
{
    // The RIFF size counts "WAVE" plus every chunk's 8-byte header and body. One 16-byte fmt chunk
    // and 2206 data bytes give 4 + 24 + 2214 = 2242.
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        PutLE(body, static_cast<uint32_t>(c.bytes.size()), 4);
        body.insert(body.end(), c.bytes.begin(), c.bytes.end());
    }
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    PutLE(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

// Writes the 16-byte format block (tag, channels, rate, byte rate, block align, bits), then
// resizes it to `size`. A size of 14 drops the bits field; a larger size pads with zeros. For
// 22050 Hz mono 16-bit, the byte rate is 44100 and the block align is 2.
Chunk Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16)
{
    Chunk c{"fmt ", {}};
    PutLE(c.bytes, tag, 2);
    PutLE(c.bytes, channels, 2);
    PutLE(c.bytes, rate, 4);
    PutLE(c.bytes, rate * channels * bits / 8, 4);
    PutLE(c.bytes, channels * bits / 8u, 2);
    PutLE(c.bytes, bits, 2);
    c.bytes.resize(size);
    return c;
}

// Layout: a 2-byte name length, the name bytes with no terminator, then the low and high words of
// a file time.
Chunk Dep(const std::string& name, uint32_t low, uint32_t high)
{
    Chunk c{"dep ", {}};
    PutLE(c.bytes, static_cast<uint32_t>(name.size()), 2);
    c.bytes.insert(c.bytes.end(), name.begin(), name.end());
    PutLE(c.bytes, low, 4);
    PutLE(c.bytes, high, 4);
    return c;
}

// XORs every byte with the key; applying the same key twice gives back the input.
std::vector<uint8_t> Xored(std::vector<uint8_t> bytes, uint8_t key)
{
    for (uint8_t& b : bytes)
        b ^= key;
    return bytes;
}

// Counts entries in /proc/self/fd. These include "." and ".." and the descriptor opendir itself
// holds, but the count is only compared with another taken the same way. Returns 0 when the folder
// cannot be opened.
int OpenFileCount()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return count;
}

// Works over the shorter input: 10·log10 of signal power over error power. Equal inputs give 999,
// above any threshold a test uses. An error 1/1000 of the signal's amplitude gives a power ratio
// of 1e6, or 60 dB.
double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& test)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size() && i < test.size(); ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        double d = static_cast<double>(reference[i]) - test[i];
        noise += d * d;
    }
    return noise == 0 ? 999 : 10 * std::log10(signal / noise);
}

// Pairs bytes as little-endian signed 16-bit samples; an odd last byte is dropped.
std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

} // namespace

// The manager is made without fmod, so only the .wav, .ogg and .au loaders can run. Every test
// loads into slot 9.
class LoaderTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        manager = std::make_unique<DSoundManager>(Window(), false);
        // The PCM every hand-assembled RIFF file carries: 0.05 s of sox's 16-bit mono tone.
        ASSERT_TRUE(SoundTest::MakeWav(dir.File("pcm.wav"), 22050, 1, 16, 0.05, "sine 500", "vol 0.5"));
        ASSERT_TRUE(SoundTest::Run("sox '" + dir.File("pcm.wav") + "' -t raw '" + dir.File("pcm.raw") + "'"));
        pcm = SoundTest::ReadFile(dir.File("pcm.raw"));
        // The rest of the file builds its RIFF files around this data and relies on it being 1103
        // mono 16-bit frames, 2206 bytes.
        ASSERT_EQ(pcm.size(), 1103u * 2);
    }
    void TearDown() override
    {
        // The manager and its buffers go before the base fixture's teardown.
        manager.reset();
        AudioTest::TearDown();
    }
    // Loads `base` into slot 9; the buffer's bytes, or nothing when the load failed.
    bool Load(const std::string& base) { return manager->LoadSoundAt(9, dir.File(base)); }
    std::vector<uint8_t> Loaded() { return BufferBytes(manager->GetSoundBuffer(9)); }

    std::unique_ptr<DSoundManager> manager;
    std::vector<uint8_t> pcm;
};

// Twenty formats (five rates × mono/stereo × 8/16 bits). Each must load to exactly sox's raw data,
// with the matching size and format fields.
TEST_F(LoaderTest, SoxWavFilesLoadToExactlyTheirData)
{
    for (uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u}) {
        for (int channels : {1, 2}) {
            for (int bits : {8, 16}) {
                std::string name = "w" + std::to_string(rate) + "_" + std::to_string(channels) + "_" +
                                   std::to_string(bits);
                SCOPED_TRACE(name);
                ASSERT_TRUE(SoundTest::MakeWav(dir.File(name + ".wav"), rate, channels, bits, 0.13, "sine 440"));
                ASSERT_TRUE(SoundTest::Run("sox '" + dir.File(name + ".wav") + "' -t raw '" + dir.File(name + ".raw") + "'"));
                std::vector<uint8_t> raw = SoundTest::ReadFile(dir.File(name + ".raw"));
                ASSERT_TRUE(Load(name));
                EXPECT_EQ(Loaded(), raw);
                EXPECT_EQ(manager->GetSoundDataSize(9), static_cast<int32_t>(raw.size()));
                WAVEFORMATEX f = BufferFormat(manager->GetSoundBuffer(9));
                EXPECT_EQ(f.nSamplesPerSec, rate);
                EXPECT_EQ(f.nChannels, channels);
                EXPECT_EQ(f.wBitsPerSample, bits);
            }
        }
    }
}

// The reference is sox's own decode of the same .ogg, not the source .wav. The loader's decode
// must match its frame count exactly and stay above 80 dB SNR.
TEST_F(LoaderTest, OggDecodesToSoxFramesWithinNoise)
{
    struct
    {
        uint32_t rate;
        int channels;
    } cases[] = {{44100, 2}, {22050, 1}, {11025, 2}};
    for (const auto& c : cases) {
        std::string name = "o" + std::to_string(c.rate) + "_" + std::to_string(c.channels);
        SCOPED_TRACE(name);
        ASSERT_TRUE(SoundTest::MakeWav(dir.File(name + "src.wav"), c.rate, c.channels, 16, 0.7, "sine 300-900",
                                       "vol 0.6"));
        ASSERT_TRUE(SoundTest::Run("oggenc -Q --serial 7 -q 8 -o '" + dir.File(name + ".ogg") + "' '" +
                                   dir.File(name + "src.wav") + "'"));
        ASSERT_TRUE(SoundTest::Run("sox '" + dir.File(name + ".ogg") + "' -t raw -e signed -b 16 '" +
                                   dir.File(name + ".raw") + "'"));
        // soxi -s prints the frame count; atoi gives 0 on unreadable output, which the next check
        // catches.
        int frames = std::atoi(SoundTest::Output("soxi -s '" + dir.File(name + ".ogg") + "'").c_str());
        ASSERT_GT(frames, 0);
        ASSERT_TRUE(Load(name));
        std::vector<uint8_t> got = Loaded();
        // The expected size is frames × channels × 2 bytes, e.g. 2 channels and 1000 frames give
        // 4000 bytes.
        EXPECT_EQ(got.size(), static_cast<size_t>(frames) * c.channels * 2);
        WAVEFORMATEX f = BufferFormat(manager->GetSoundBuffer(9));
        EXPECT_EQ(f.nSamplesPerSec, c.rate);
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ(f.wBitsPerSample, 16);
        EXPECT_GT(SnrDb(AsSamples(SoundTest::ReadFile(dir.File(name + ".raw"))), AsSamples(got)), 80.0);
    }
}

// Signed 8-bit .au data is expected stored as unsigned 8-bit: each byte plus 128, wrapping. A raw
// 0x80 (−128) becomes 0x00.
TEST_F(LoaderTest, SunAudioLinearAndMuLaw)
{
    ASSERT_TRUE(SoundTest::Run("sox -D -n -r 8000 -c 1 -e signed -b 8 '" + dir.File("lin.au") + "' synth 0.1 sine 300"));
    ASSERT_TRUE(SoundTest::Run("sox '" + dir.File("lin.au") + "' -t raw '" + dir.File("lin.raw") + "'"));
    std::vector<uint8_t> raw = SoundTest::ReadFile(dir.File("lin.raw"));
    ASSERT_TRUE(Load("lin"));
    std::vector<uint8_t> got = Loaded();
    ASSERT_EQ(got.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        ASSERT_EQ(got[i], static_cast<uint8_t>(raw[i] + 128)) << i;
    EXPECT_EQ(BufferFormat(manager->GetSoundBuffer(9)).wBitsPerSample, 8);

    // Each mu-law byte must expand to one 16-bit sample through SunMuLawSample, so the sample
    // count equals the raw byte count.
    ASSERT_TRUE(SoundTest::Run("sox -D -n -r 11025 -c 2 -e mu-law '" + dir.File("mu.au") + "' synth 0.1 whitenoise"));
    ASSERT_TRUE(SoundTest::Run("sox '" + dir.File("mu.au") + "' -t raw -e mu-law '" + dir.File("mu.raw") + "'"));
    raw = SoundTest::ReadFile(dir.File("mu.raw"));
    ASSERT_TRUE(Load("mu"));
    std::vector<int16_t> samples = AsSamples(Loaded());
    ASSERT_EQ(samples.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        ASSERT_EQ(samples[i], Pavo::SunMuLawSample(raw[i])) << i;
    WAVEFORMATEX f = BufferFormat(manager->GetSoundBuffer(9));
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    EXPECT_EQ(f.wBitsPerSample, 16);
}

// Pins SunMuLawSample to fixed results at chosen bytes, so any change to its expansion shows here.
TEST_F(LoaderTest, MuLawTableAsTheProgramHasIt)
{
    struct
    {
        uint8_t byte;
        int16_t sample;
    } table[] = {{0xFF, 0}, {0x7F, 0},       {0x80, 1020},     {0x00, -1020},  {0x81, 30592},  {0x01, -30592},
                 {0x8F, 16256}, {0x90, 15744}, {0xA0, 7808},  {0xB0, 3840},   {0xC0, 1856},   {0xD0, 864},
                 {0xE0, 368},   {0xEF, 128},    {0xF0, 120},   {0xFE, 8},      {0x70, -120}};
    // Failures print the byte in hex.
    for (const auto& c : table)
        EXPECT_EQ(Pavo::SunMuLawSample(c.byte), c.sample) << std::hex << int(c.byte);
}

// The .wav here is 8000 Hz and the .ogg 44100 Hz, so the loaded rate shows which loader won.
TEST_F(LoaderTest, LoaderOrderWavFirstThenOggThenAu)
{
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("both.wav"), 8000, 1, 8, 0.1, "sine 300"));
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("both-src.wav"), 44100, 2, 16, 0.1, "sine 300"));
    ASSERT_TRUE(SoundTest::Run("oggenc -Q -o '" + dir.File("both.ogg") + "' '" + dir.File("both-src.wav") + "'"));
    ASSERT_TRUE(Load("both"));
    EXPECT_EQ(BufferFormat(manager->GetSoundBuffer(9)).nSamplesPerSec, 8000u) << "the .wav wins";
    // A floating-point WAV is refused and the next loader is tried.
    ASSERT_TRUE(SoundTest::Run("sox -D -n -r 16000 -c 1 -e floating-point -b 32 '" + dir.File("float.wav") +
                               "' synth 0.1 sine 300"));
    ASSERT_TRUE(SoundTest::Run("sox -D -n -r 8000 -c 1 -e mu-law '" + dir.File("float.au") + "' synth 0.1 sine 300"));
    ASSERT_TRUE(Load("float"));
    EXPECT_EQ(BufferFormat(manager->GetSoundBuffer(9)).nSamplesPerSec, 8000u) << "the .au after the refused .wav";
    // Nothing at all: false, the name stays, no buffer.
    EXPECT_FALSE(Load("nothing"));
    EXPECT_EQ(manager->GetSoundBuffer(9), nullptr);
    EXPECT_EQ(manager->GetSoundFileName(9), dir.File("nothing"));
}

// A key chunk before "data" decodes the XORed data back to the PCM. A key placed after the data
// leaves the data as stored.
TEST_F(LoaderTest, XorKeyBeforeDataOnly)
{
    WriteRiff(dir.File("xor.wav"), {Fmt(1, 1, 22050, 16), {"xor ", {0x5C}}, {"data", Xored(pcm, 0x5C)}});
    ASSERT_TRUE(Load("xor"));
    EXPECT_EQ(Loaded(), pcm);
    WriteRiff(dir.File("late.wav"), {Fmt(1, 1, 22050, 16), {"data", pcm}, {"xor ", {0x5C}}});
    ASSERT_TRUE(Load("late"));
    EXPECT_EQ(Loaded(), pcm) << "a key after the data does nothing";
}

// A file whose only chunks are a LIST and the data loads with mono, 22050 Hz, 16-bit.
TEST_F(LoaderTest, MissingFmtMeansMono22050SixteenBit)
{
    WriteRiff(dir.File("nofmt.wav"), {{"LIST", {'I', 'N', 'F', 'O'}}, {"data", pcm}});
    ASSERT_TRUE(Load("nofmt"));
    EXPECT_EQ(Loaded(), pcm);
    WAVEFORMATEX f = BufferFormat(manager->GetSoundBuffer(9));
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.wBitsPerSample, 16);
}

TEST_F(LoaderTest, DependencyChunkTiesTheSoundToAFileTime)
{
    // The named file is looked up from the current folder, as the game's files are.
    char* cwd = getcwd(nullptr, 0);
    // The folder is changed so that relative dependency names resolve inside it; the old folder is
    // restored at the end.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    std::ofstream("tied.dat") << "x";
    // The time is read through the program's own file layer, so the stored value is the last-write
    // time the loader would compare.
    HANDLE h = CreateFileA("tied.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME t{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &t));
    CloseHandle(h);
    // A matching time loads, while one tick off refuses. A missing file loads only with time 0. A
    // name padded past 255 bytes with NULs still matches. Paths leaving the folder or given in
    // full are refused, though they name the same file.
    struct
    {
        const char* what;
        Chunk dep;
        bool loads;
    } cases[] = {
        {"its time", Dep("tied.dat", t.dwLowDateTime, t.dwHighDateTime), true},
        {"another time", Dep("tied.dat", t.dwLowDateTime + 1, t.dwHighDateTime), false},
        {"missing file, time 0", Dep("gone.dat", 0, 0), true},
        {"missing file, a time", Dep("gone.dat", 5, 0), false},
        {"the name cut at 255", Dep("tied.dat" + std::string(300, '\0'), t.dwLowDateTime, t.dwHighDateTime), true},
        {"outside the folder", Dep("../" + dir.Path().substr(dir.Path().rfind('/') + 1) + "/tied.dat",
                                   t.dwLowDateTime, t.dwHighDateTime),
         false},
        {"absolute", Dep(dir.File("tied.dat"), t.dwLowDateTime, t.dwHighDateTime), false},
    };
    for (const auto& c : cases) {
        // Each case rewrites dep.wav with the dependency between "fmt " and "data".
        WriteRiff(dir.File("dep.wav"), {Fmt(1, 1, 22050, 16), c.dep, {"data", pcm}});
        EXPECT_EQ(Load("dep"), c.loads) << c.what;
    }
    // After "data" it is never read.
    WriteRiff(dir.File("dep.wav"), {Fmt(1, 1, 22050, 16), {"data", pcm}, Dep("gone.dat", 5, 0)});
    EXPECT_TRUE(Load("dep"));
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
}

// Each case must both fail and leave slot 9 without a buffer.
TEST_F(LoaderTest, BrokenWavFilesAreRefusedWithoutABuffer)
{
    std::vector<uint8_t> sixteen(pcm.begin(), pcm.begin() + 16);
    struct
    {
        const char* what;
        std::vector<Chunk> chunks;
    } cases[] = {
        {"fmt shorter than 16 bytes", {Fmt(1, 1, 22050, 16, 14), {"data", pcm}}},
        {"no channels", {Fmt(1, 0, 22050, 16), {"data", pcm}}},
        {"no bits", {Fmt(1, 1, 22050, 0), {"data", pcm}}},
        {"three channels", {Fmt(1, 3, 22050, 16), {"data", pcm}}},
        {"no data chunk", {Fmt(1, 1, 22050, 16), {"LIST", sixteen}}},
        {"empty data", {Fmt(1, 1, 22050, 16), {"data", {}}}},
    };
    for (const auto& c : cases) {
        WriteRiff(dir.File("bad.wav"), c.chunks);
        EXPECT_FALSE(Load("bad")) << c.what;
        EXPECT_EQ(manager->GetSoundBuffer(9), nullptr) << c.what;
    }
    // A data size beyond the end of the file is refused before any buffer is made.
    WriteRiff(dir.File("long.wav"), {Fmt(1, 1, 22050, 16), {"data", pcm}});
    std::vector<uint8_t> bytes = SoundTest::ReadFile(dir.File("long.wav"));
    // The file ends with the data size's 4 bytes, then the PCM, so this index is the size's third
    // byte, bits 16–23. Setting it to 0x10 adds 0x10 << 16 = 1048576 bytes to the original 2206.
    bytes[bytes.size() - pcm.size() - 4 + 2] = 0x10; // the data size, now a megabyte more
    std::ofstream(dir.File("long.wav"), std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), bytes.size());
    // An unchanged buffer count proves the size was checked before any buffer was made.
    unsigned made = PavoDSoundBuffersMade();
    EXPECT_FALSE(Load("long"));
    EXPECT_EQ(PavoDSoundBuffersMade(), made);
    // Cut short.
    WriteRiff(dir.File("cut.wav"), {Fmt(1, 1, 22050, 16), {"data", pcm}});
    bytes = SoundTest::ReadFile(dir.File("cut.wav"));
    // Dropping the last 10 bytes leaves fewer data bytes than the data chunk declares.
    bytes.resize(bytes.size() - 10);
    std::ofstream(dir.File("cut.wav"), std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), bytes.size());
    EXPECT_FALSE(Load("cut"));
}

TEST_F(LoaderTest, SunAudioSizesAreCheckedAgainstTheFile)
{
    ASSERT_TRUE(SoundTest::Run("sox -D -n -r 8000 -c 1 -e signed -b 8 '" + dir.File("s.au") + "' synth 0.1 sine 300"));
    std::vector<uint8_t> file = SoundTest::ReadFile(dir.File("s.au"));
    // The .au header holds the data offset big-endian at bytes 4–7 and the data size at bytes
    // 8–11.
    uint32_t offset = (file[4] << 24) | (file[5] << 16) | (file[6] << 8) | file[7];
    auto withSize = [&](uint32_t n) {
        std::vector<uint8_t> f = file;
        f[8] = static_cast<uint8_t>(n >> 24);
        f[9] = static_cast<uint8_t>(n >> 16);
        f[10] = static_cast<uint8_t>(n >> 8);
        f[11] = static_cast<uint8_t>(n);
        std::ofstream(dir.File("t.au"), std::ios::binary).write(reinterpret_cast<char*>(f.data()), f.size());
    };
    // A size of all ones means the data runs to the end of the file, so everything after the
    // offset loads.
    withSize(0xFFFFFFFFu); // unknown: to the end of the file
    ASSERT_TRUE(Load("t"));
    EXPECT_EQ(Loaded().size(), file.size() - offset);
    // One byte more than the file holds is refused before any buffer is made.
    withSize(static_cast<uint32_t>(file.size() - offset + 1));
    unsigned made = PavoDSoundBuffersMade();
    EXPECT_FALSE(Load("t"));
    EXPECT_EQ(PavoDSoundBuffersMade(), made);
    EXPECT_EQ(manager->GetSoundBuffer(9), nullptr);
    // A size smaller than the file loads just that many bytes.
    withSize(100);
    ASSERT_TRUE(Load("t"));
    EXPECT_EQ(Loaded().size(), 100u);
}

TEST_F(LoaderTest, BrokenOggFilesAreRefused)
{
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("src.wav"), 22050, 1, 16, 0.5, "sine 440"));
    ASSERT_TRUE(SoundTest::Run("oggenc -Q -o '" + dir.File("good.ogg") + "' '" + dir.File("src.wav") + "'"));
    std::vector<uint8_t> good = SoundTest::ReadFile(dir.File("good.ogg"));
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(dir.File("bad.ogg"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    // The first half of a valid stream must be refused, not loaded as a shorter sound.
    write(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
    EXPECT_FALSE(Load("bad")) << "cut in half";
    EXPECT_EQ(manager->GetSoundBuffer(9), nullptr);
    write(std::vector<uint8_t>(good.begin(), good.begin() + 30));
    EXPECT_FALSE(Load("bad")) << "headers only";
    // Eight bytes starting with the page marker and no Vorbis data.
    write({'O', 'g', 'g', 'S', 0, 1, 2, 3});
    EXPECT_FALSE(Load("bad")) << "not Vorbis";
}

TEST_F(LoaderTest, FailedLocksAndBuffersFailTheLoad)
{
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("src.wav"), 22050, 1, 16, 0.2, "sine 440"));
    ASSERT_TRUE(SoundTest::Run("oggenc -Q -o '" + dir.File("o.ogg") + "' '" + dir.File("src.wav") + "'"));
    ASSERT_TRUE(SoundTest::Run("sox '" + dir.File("src.wav") + "' -e mu-law '" + dir.File("a.au") + "'"));
    // Each fault is set for one call name and then cleared, so every loader is tested against a
    // failing Lock and then a failing CreateSoundBuffer.
    for (const char* call : {"Lock", "CreateSoundBuffer"}) {
        PavoDSoundSetFault(call, DSERR_OUTOFMEMORY);
        for (const char* name : {"src", "o", "a"}) {
            EXPECT_FALSE(Load(name)) << call << " " << name;
            EXPECT_EQ(manager->GetSoundBuffer(9), nullptr);
        }
        PavoDSoundClearFaults();
    }
}

// Each loader is called on every file, including the wrong types and the junk, across five rounds,
// then again with Lock failing. The descriptor count must not grow, so no success or failure path
// leaves a file open; return values are ignored.
TEST_F(LoaderTest, EveryLoaderClosesItsFiles)
{
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("ok.wav"), 22050, 1, 16, 0.1, "sine 440"));
    ASSERT_TRUE(SoundTest::Run("oggenc -Q -o '" + dir.File("ok.ogg") + "' '" + dir.File("ok.wav") + "'"));
    ASSERT_TRUE(SoundTest::Run("sox '" + dir.File("ok.wav") + "' -e mu-law '" + dir.File("ok.au") + "'"));
    // Each junk file starts with its format's magic bytes but has no usable content.
    std::ofstream(dir.File("junk.wav")) << "RIFF....WAVEjunk";
    std::ofstream(dir.File("junk.ogg")) << "OggS not really";
    std::ofstream(dir.File("junk.au")) << ".snd";
    int before = OpenFileCount();
    for (int i = 0; i < 5; ++i) {
        for (const char* file : {"ok.wav", "ok.ogg", "ok.au", "junk.wav", "junk.ogg", "junk.au"}) {
            std::string path = dir.File(file);
            Pavo::LoadWavSound(path.c_str(), manager.get(), 9);
            Pavo::LoadOggSound(path.c_str(), manager.get(), 9);
            Pavo::LoadAuSound(path.c_str(), manager.get(), 9);
        }
        PavoDSoundSetFault("Lock", DSERR_OUTOFMEMORY);
        for (const char* file : {"ok.wav", "ok.ogg", "ok.au"}) {
            std::string path = dir.File(file);
            Pavo::LoadWavSound(path.c_str(), manager.get(), 9);
            Pavo::LoadOggSound(path.c_str(), manager.get(), 9);
            Pavo::LoadAuSound(path.c_str(), manager.get(), 9);
        }
        PavoDSoundClearFaults();
    }
    EXPECT_EQ(OpenFileCount(), before);
}
