/*
 * Encodes the frames that TFrameSource yields through libwebp's animation encoder. ExportWebP
 * checks the options, the picture size and the total playing time first. It then builds one frame
 * config and one encoder and adds each frame at its start time. A closing call at the total time
 * gives the last frame its length. The encoder assembles the file bytes in memory, and only then
 * are they written to the target in one step, so a cancel or a throw before that point leaves the
 * disk untouched. The encoder, each picture and the assembled data are freed on every path out.
 */
#include "export/WebPExport.h"

#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "export/FrameSource.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <QFileInfo>

#include <limits>
#include <memory>

namespace {

// Deleter for the unique_ptr, so the encoder is deleted on every return and throw out of
// ExportWebP, including a cancel from the progress function.
struct TFreeEncoder {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};
using TEncoder = std::unique_ptr<WebPAnimEncoder, TFreeEncoder>;

// A picture that owns its pixel buffer.
class TPicture {
public:
    // WebPPictureInit fails when the header libwebp was compiled against and the loaded library
    // disagree, so the picture is never used uninitialised.
    TPicture()
    {
        if (!WebPPictureInit(&picture))
            throw KeltoError(QStringLiteral("this system's libwebp does not match the one Kelto was built with"));
    }
    ~TPicture() { WebPPictureFree(&picture); }
    // Copying is deleted because two copies would free the same pixel buffer.
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    WebPPicture* Get() { return &picture; }

private:
    WebPPicture picture;
};

// The encoder's own error text is added after a colon when there is one; a failed import passes no
// encoder, so only the file name appears.
[[noreturn]] void Fail(const QString& path, const WebPAnimEncoder* encoder)
{
    const char* reason = encoder ? WebPAnimEncoderGetError(const_cast<WebPAnimEncoder*>(encoder)) : nullptr;
    throw KeltoError(QStringLiteral("cannot encode %1 as WebP%2")
                         .arg(QFileInfo(path).fileName(), reason && *reason ? QStringLiteral(": ") + QString::fromUtf8(reason) : QString()));
}

WebPConfig FrameConfig(const TWebPOptions& options)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        throw KeltoError(QStringLiteral("this system's libwebp does not match the one Kelto was built with"));
    // In lossless mode libwebp reads the quality as compression effort rather than picture
    // fidelity, so the same field serves both modes.
    config.lossless = options.Lossy ? 0 : 1;
    config.quality = static_cast<float>(options.Quality);
    config.thread_level = 1;
    // Colours under fully transparent pixels stay as drawn (all our pixels are opaque, but
    // lossless must mean every pixel).
    config.exact = options.Lossy ? 0 : 1;
    return config;
}

TEncoder NewEncoder(int width, int height)
{
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        throw KeltoError(QStringLiteral("this system's libwebp does not match the one Kelto was built with"));
    options.anim_params.loop_count = 0;  // forever
    options.anim_params.bgcolor = 0xffffffff;
    TEncoder encoder(WebPAnimEncoderNew(width, height, &options));
    if (!encoder)
        throw KeltoError(QStringLiteral("there is not enough memory for a %1 x %2 WebP animation").arg(width).arg(height));
    return encoder;
}

}  // namespace

void CheckWebPOptions(const TWebPOptions& options)
{
    if (options.Quality < TWebPOptions::MinQuality || options.Quality > TWebPOptions::MaxQuality)
        throw KeltoError(QStringLiteral("the quality must be between %1 and %2")
                             .arg(TWebPOptions::MinQuality)
                             .arg(TWebPOptions::MaxQuality));
}

TExportResult ExportWebP(const TProject& project, const QString& path, const TWebPOptions& options,
                         const TExportProgress& progress)
{
    CheckWebPOptions(options);
    TFrameSource frames(project, options.Look);
    const int width = frames.Image().width();
    const int height = frames.Image().height();
    if (width > TWebPOptions::MaxSide || height > TWebPOptions::MaxSide)
        throw KeltoError(QStringLiteral("a WebP animation is at most %1 pixels wide and high; this one is %2 x %3")
                             .arg(TWebPOptions::MaxSide)
                             .arg(width)
                             .arg(height));
    // libwebp counts time in milliseconds in an int.
    if (frames.TotalMs() > std::numeric_limits<int>::max())
        throw KeltoError(QStringLiteral("the animation plays too long for a WebP file"));
    // Built once and passed with every frame, so all frames share the lossless or lossy choice and
    // the quality.
    const WebPConfig config = FrameConfig(options);
    const TEncoder encoder = NewEncoder(width, height);

    while (frames.Next()) {
        // A fresh picture per frame; its destructor frees the imported pixels at the end of each
        // pass, so only one frame's copy is held at a time.
        TPicture picture;
        // use_argb makes the import fill an ARGB buffer, which lossless encoding needs. Passing
        // the canvas's bytesPerLine as the stride lets rows carry padding.
        picture.Get()->use_argb = 1;
        picture.Get()->width = width;
        picture.Get()->height = height;
        const QImage& canvas = frames.Image();
        // The canvas holds 0xffRRGGBB words, the byte order B, G, R, X in memory.
        if (!WebPPictureImportBGRX(picture.Get(), canvas.constBits(), static_cast<int>(canvas.bytesPerLine())))
            Fail(path, nullptr);
        // The timestamp is the frame's start in milliseconds, already checked to fit in an int.
        // The encoder decides from consecutive timestamps how long each frame shows.
        if (!WebPAnimEncoderAdd(encoder.get(), picture.Get(), static_cast<int>(frames.StartMs()), &config))
            Fail(path, encoder.get());
        // The progress call comes after the frame is added. Returning Cancelled here skips
        // assembly and writing, and the encoder deleter still runs.
        if (progress && !progress(frames.Index(), frames.FrameCount()))
            return TExportResult::Cancelled;
    }
    // The end time gives the last frame its length.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, static_cast<int>(frames.TotalMs()), nullptr))
        Fail(path, encoder.get());
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        Fail(path, encoder.get());
    // fromRawData wraps libwebp's buffer without copying it, so the data must stay alive until the
    // write returns and is cleared only afterwards.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    try {
        WriteFileAtomically(path, bytes);
    } catch (...) {
        // The buffer belongs to libwebp and must be cleared on the error path too before the
        // exception goes on.
        WebPDataClear(&data);
        throw;
    }
    WebPDataClear(&data);
    return TExportResult::Written;
}
