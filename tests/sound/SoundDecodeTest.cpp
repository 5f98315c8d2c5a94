// Decoding sound files to the mix format: the formats the dialog lists, hostile bytes, seeking.

#include "core/KeltoError.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundMix.h"
#include "support/ErrorMessage.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 440 Hz sine at half amplitude, used for both channels.
const QString Sine = QStringLiteral("0.5*sin(2*PI*440*t)");

// Read fills up to 1000 stereo frames of 2 floats each and returns how many it gave. A return of 0
// ends the loop, and 2 * got values are kept.
std::vector<float> DecodeAll(TSoundDecoder& decoder)
{
    std::vector<float> all;
    std::vector<float> block(2 * 1000);
    while (const int got = decoder.Read(block.data(), 1000))
        all.insert(all.end(), block.begin(), block.begin() + 2 * got);
    return all;
}

}  // namespace

TEST(SoundDecode, EveryListedFormatDecodesToItsLength)
{
    struct TCase {
        const char* suffix;
        QStringList codec;
        const char* name;
        int rate;
        int slack;  // samples a lossy codec's framing may add or drop at the ends
    };
    // The 44100 Hz cases still expect 48000 samples for one second, so Samples counts at 48000 Hz,
    // whatever the source rate.
    const TCase cases[] = {
        {".wav", {}, "pcm_s16le", 48000, 0},
        {".flac", {}, "flac", 48000, 0},
        {".wav", {}, "pcm_s16le", 44100, 2},
        {".mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, "mp3float", 44100, 1200},
        {".ogg", {"-c:a", "libvorbis"}, "vorbis", 44100, 256},
        {".opus", {"-c:a", "libopus"}, "libopus", 48000, 2},
        {".m4a", {"-c:a", "aac"}, "aac", 44100, 1100},
    };
    for (const TCase& c : cases) {
        const QByteArray bytes = MakeSound(Sine, Sine, 1.0, QString::fromLatin1(c.suffix), c.codec, c.rate);
        // The clip starts at frame 2 with volume 80, and keeps the file bytes unchanged in
        // Encoded.
        const TSoundClip clip = ImportSound(bytes, QStringLiteral("s"), 2, 80);
        EXPECT_NEAR(double(clip.Samples), 48000.0, c.slack) << c.suffix << " " << c.rate;
        EXPECT_EQ(clip.Peaks.size(), SoundPeakCount(clip.Samples));
        EXPECT_EQ(clip.Encoded, bytes);
        EXPECT_EQ(clip.StartFrame, 2);
        EXPECT_EQ(clip.Volume, 80);
        TSoundDecoder decoder(bytes, QStringLiteral("s"));
        // The decoder reports the source's own rate, not 48000.
        EXPECT_EQ(decoder.Info().Rate, c.rate) << c.suffix;
        EXPECT_EQ(decoder.Info().Channels, 2) << c.suffix;
        EXPECT_FALSE(decoder.Info().Codec.isEmpty());
    }
}

// One second gives 100 peaks, 480 samples each, so the step at sample 24000 falls exactly at peak
// 50.
TEST(SoundDecode, PeaksFollowTheLevel)
{
    // Silent for the first half second, 0.5 after it.
    const TSoundClip clip = ImportSound(MakeWav(QStringLiteral("if(gte(n\\,24000)\\,0.5\\,0)"), 1.0),
                                        QStringLiteral("step"), 0);
    ASSERT_EQ(clip.Peaks.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(uint8_t(clip.Peaks[i]), i < 50 ? 0 : 128) << i;
}

TEST(SoundDecode, BytesThatAreNotSoundGiveOneMessageNamingTheFile)
{
    const QByteArray wav = MakeWav(Sine, 0.5);
    // Only the first 44 bytes, the header, are kept, with no samples after them.
    QByteArray noData = wav.left(44);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("this is a text file, not a sound\n"),
        QByteArray(4096, '\xFF'),
        // A WAV header claiming 256 channels and no data.
        QByteArray::fromHex("52494646ffffffff57415645666d7420100000000100000180bb0000"),
        noData,
        MakeSound(Sine, Sine, 0.0, QStringLiteral(".wav")),
    };
    for (const QByteArray& bytes : cases) {
        // The file name in the message is the one passed in, even when the bytes are not that
        // format.
        const QString message = MessageOf([&] { ImportSound(bytes, QStringLiteral("bad.mp3"), 0); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("cannot read the sound file \"bad.mp3\": ")))
            << message.toStdString();
    }
}

TEST(SoundDecode, SeekingLandsOnTheExactSample)
{
    // Each sample holds its own number, so where the decoder is can be read off the value.
    const QString ramp = QStringLiteral("mod(n\\,16384)/32768");
    // 30 s is 1440000 samples, so every target lies inside. The ramp repeats every 16384 samples;
    // for example, 100000 gives 1696 / 32768.
    const QByteArray bytes = MakeWav(ramp, 30.0);
    TSoundDecoder decoder(bytes, QStringLiteral("ramp"));
    // The targets jump backwards as well as forwards, to the first and last samples of the first
    // second, and to 0.
    const int64_t targets[] = {5, 100000, 40, 47999, 1200000, 1200001, 600000, 0};
    for (int64_t target : targets) {
        decoder.SeekTo(target);
        EXPECT_EQ(decoder.Position(), target);
        float pair[2] = {};
        ASSERT_EQ(decoder.Read(pair, 1), 1);
        EXPECT_NEAR(pair[0], float(target % 16384) / 32768.0f, 1e-6) << target;
        // Both channels hold the same value.
        EXPECT_EQ(pair[0], pair[1]);
    }
}

TEST(SoundDecode, SeekingFarIntoACompressedFileMatchesDecodingThere)
{
    // A 40-second Vorbis file; the straight decode is the reference for the seek.
    const QByteArray bytes = MakeSound(Sine, Sine, 40.0, QStringLiteral(".ogg"), {"-c:a", "libvorbis"});
    TSoundDecoder straight(bytes, QStringLiteral("s"));
    const std::vector<float> all = DecodeAll(straight);
    TSoundDecoder jumping(bytes, QStringLiteral("s"));
    // 31 s plus 17 samples, so the target falls between the codec's block edges.
    const int64_t target = 48000 * 31 + 17;
    jumping.SeekTo(target);
    std::vector<float> block(2 * 256);
    ASSERT_EQ(jumping.Read(block.data(), 256), 256);
    // Each decoded value may differ from the straight decode by at most 0.02.
    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_NEAR(block[i], all[size_t(target) * 2 + i], 0.02) << i;
}
