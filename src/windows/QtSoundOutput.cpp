/*
 * Plays the project's mix on the default audio output. Play builds a TSoundSource, a sequential
 * read-only QIODevice around a TSoundStream, and a QAudioSink that pulls samples from it. The sink
 * keeps a pointer to the source, so Play and Stop always create and drop the two together.
 * Position combines the sink's processed time with what still waits in its buffer, then asks the
 * stream where that lands.
 */
#include "windows/QtSoundOutput.h"

#include "core/KeltoError.h"
#include "project/SoundClips.h"
#include "sound/SoundStream.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// The QIODevice the sink reads: the stream's samples as floats or 16-bit integers. After a
// slice it reports the end, so the sink falls idle; playback's stream never ends (silence after
// the end), its clock keeps running and the editor stops it.
class TSoundSource : public QIODevice {
public:
    TSoundSource(const TProject& project, int64_t from, int64_t end, bool loop, bool stopAtEnd, bool asFloat)
        : stream(project, from, end, loop), stopAtEnd(stopAtEnd), asFloat(asFloat)
    {
    }

    bool isSequential() const override { return true; }
    // Claims 1 MiB ready while samples remain, so the sink never waits on the source. A finished
    // slice answers 0, and the sink goes idle.
    qint64 bytesAvailable() const override { return (stopAtEnd && stream.Finished() ? 0 : 1 << 20) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (stopAtEnd && stream.Finished())
            return 0;
        const int frameBytes = SoundMixChannels * (asFloat ? int(sizeof(float)) : int(sizeof(int16_t)));
        // Reads whole frames only, at most 16384 per call. With two float channels a frame is 8
        // bytes, so a request of 4100 bytes yields 512 frames, which is 4096 bytes.
        const int frames = static_cast<int>(std::min<qint64>(maxSize / frameBytes, 1 << 14));
        if (frames <= 0)
            return 0;
        try {
            if (asFloat) {
                stream.Read(reinterpret_cast<float*>(data), frames);
            } else {
                // For 16-bit output the mix is read as floats first. Each sample is then scaled by
                // 32767 and rounded, so 1.0 becomes 32767 and -0.5 becomes -16384.
                block.resize(size_t(frames) * SoundMixChannels);
                stream.Read(block.data(), frames);
                auto* out = reinterpret_cast<int16_t*>(data);
                for (size_t i = 0; i < block.size(); ++i)
                    out[i] = static_cast<int16_t>(std::lround(block[i] * 32767.0f));
            }
        } catch (const KeltoError&) {
            // A mixing error plays this block as silence instead of stopping the sink; the full
            // byte count is still returned.
            std::fill(data, data + qint64(frames) * frameBytes, '\0');
        }
        return qint64(frames) * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

public:
    TSoundStream stream;

private:
    bool stopAtEnd;
    bool asFloat;
    std::vector<float> block;
};

TQtSoundOutput::TQtSoundOutput(QObject* parent) : QObject(parent) {}

TQtSoundOutput::~TQtSoundOutput() { Stop(); }

bool TQtSoundOutput::Start(const TProject& project, int64_t from, int64_t end, bool loop)
{
    return Play(project, from, end, loop, false);
}

void TQtSoundOutput::PlaySlice(const TProject& project, int64_t from, int64_t count)
{
    Play(project, from, from + count, false, true);
}

bool TQtSoundOutput::Play(const TProject& project, int64_t from, int64_t end, bool loop, bool stopAtEnd)
{
    // Only one sink plays at a time, so a new start first drops the running one.
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(SoundMixRate);
    format.setChannelCount(SoundMixChannels);
    format.setSampleFormat(QAudioFormat::Float);
    // Float samples are tried first and 16-bit integers second. The chosen format decides how
    // TSoundSource writes its bytes.
    if (!device.isFormatSupported(format)) {
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
    }
    source = std::make_unique<TSoundSource>(project, from, end, loop, stopAtEnd,
                                            format.sampleFormat() == QAudioFormat::Float);
    // The source has to be open before the sink starts reading from it.
    source->open(QIODevice::ReadOnly);
    sink = std::make_unique<QAudioSink>(device, format);
    // A short buffer: what is heard follows the clock closely and starts at once.
    sink->setBufferSize(format.bytesForDuration(60000));
    sink->start(source.get());
    if (sink->error() != QAudio::NoError) {
        Stop();
        return false;
    }
    return true;
}

void TQtSoundOutput::Stop()
{
    // The sink is stopped and released before the source, because it reads from the source until
    // then.
    if (sink)
        sink->stop();
    sink.reset();
    source.reset();
}

int64_t TQtSoundOutput::Position() const
{
    if (!sink || !source)
        return 0;
    // What the device has taken, less what still waits in the sink's buffer.
    const QAudioFormat format = sink->format();
    const int64_t buffered = format.framesForBytes(std::max<qsizetype>(sink->bufferSize() - sink->bytesFree(), 0));
    // Example at 48000 Hz with two float channels: 500000 µs processed gives 24000 frames. If
    // 11520 bytes of a 23040-byte buffer are still filled, 1440 frames are buffered, so 22560
    // frames have been heard.
    const int64_t played = sink->processedUSecs() * SoundMixRate / 1000000 - buffered;
    return source->stream.PositionAfter(std::max<int64_t>(played, 0));
}
