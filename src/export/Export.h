#pragma once

#include "export/ExportLook.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TGIFImage;
class TProject;

// Turning the stored frames of a project into an animated GIF or a series of numbered BMP
// files. These are plain functions without windows: the editor's "Save Animation" and the
// command-line tool call the same code. Every frame is drawn with DrawFrame in the options' look
// (TExportLook: scale, smooth or pixel) onto one canvas of the scaled size that is reused, not cleared, from frame to frame.
//
// Errors (nothing to export, bad options, a file that cannot be written, a GIF codec failure)
// are thrown as KeltoError (GIFException derives from it) with a message for the user.
//
// Files are written beside their target and renamed over it, so a cancelled or failed export
// never leaves a partial file and never destroys an existing file of the same name.
//
// Typical use:
//   TGifOptions options;            // delay 1, shrink 1, merge, crop and palette on
//   options.Delay = 5;
//   if (ExportGif(project, "/tmp/walk.gif", options, progress) == TExportResult::Cancelled) ...
//   ExportBitmaps(project, RemoveExtention("/tmp/walk.bmp"), TBitmapOptions{}, progress);

// The message for a project without stored frames; the save command shows it before it asks
// for a file name, and the export functions throw it.
inline const QString NoFramesMessage = QStringLiteral("You must create at least 1 frame before saving an animation");

enum class TGifColors { Web, Exact };

// Settings of the GIF export; the "Gif Options" dialog edits one of these.
struct TGifOptions {
    static constexpr int MinDelay = 1;
    static constexpr int MaxDelay = 1000000;
    static constexpr int MinShrink = 1;
    static constexpr int MaxShrink = 9;

    int Delay = 1;         // hundredths of a second per repeat of a frame, MinDelay..MaxDelay
    int Shrink = 1;        // frames are reduced to (width div Shrink) x (height div Shrink)
    bool Merge = true;     // pixels equal to the previous frame's become transparent
    bool Crop = true;      // transparent borders are cut off, frames equal to their predecessor dropped
    bool Palette = true;   // one global colour table of the colours used, instead of a table per frame
    // Web: every colour reduced to the 216-colour cube (the export as it has always been).
    // Exact: an animation of at most 256 colours (255 when merged pixels need a transparent
    // entry) keeps every colour; a richer one gets one palette for all frames from libimagequant.
    TGifColors Colors = TGifColors::Web;
    bool Dither = true;    // error diffusion when an exact-colour animation has too many colours
    TExportLook Look;      // the frames are drawn at this scale, then shrunk
};

// The project's frame rate is the playback tick in milliseconds (50: 20 frames a second).
// Frames a second as people read them: "20", "33.3".
QString FramesPerSecondText(int intervalMs);
// The frame delay of a GIF that plays as the preview does: the tick in hundredths of a second,
// rounded, at least 2, since browsers stretch shorter delays to a tenth of a second.
int GifDelayForInterval(int intervalMs);
// The options a GIF export starts from: the preview's speed and exact colours.
TGifOptions DefaultGifOptions(int intervalMs);

// Settings of the bitmap export.
struct TBitmapOptions {
    // A frame with repeat count k > 1 is written k times: base + number + ".bmp", then
    // base + number + "rep1.bmp" ... "rep<k-1>.bmp".
    bool SaveRepeatedFrames = true;
    TExportLook Look;
};

// Called after each step of an export with the number of the step (0-based) and the number of
// steps: one step per stored frame for the bitmaps, two for a GIF with its global table (its
// frames are rendered once to count the colours and once to write them), one otherwise. A
// window shows the progress and lets its pending events run here. Returning false cancels the
// export: no further frame is rendered and no further file is written. An empty function never
// cancels.
using TExportProgress = std::function<bool(int frame, int frameCount)>;

enum class TExportResult { Written, Cancelled };

// Throws KeltoError when Delay or Shrink lies outside its range (the look is checked where the
// frames are drawn).
void CheckGifOptions(const TGifOptions& options);

// The delay of a GIF frame shown `repeat` times for `delay` hundredths of a second each. The
// file's field holds 16 bits, so a longer time is clamped to 65535 (655.35 seconds).
uint16_t GifFrameDelay(int repeat, int delay);

// Appends `bitmap` to `image` as one frame at (0, 0), reduced to the 216-colour cube, and
// returns its index. Frame 0 first gets the looping block (loop forever); every frame gets a
// graphic control extension with `delay` and all other fields 0.
int AddGifFrame(TGIFImage& image, const QImage& bitmap, uint16_t delay);

// Renders every stored frame into a new GIF in memory, with the optimisations of `options`
// applied (colour tables unified first, then merge, then crop). Returns nullptr when the
// progress function cancelled (it is called once per frame). Memory grows with the number of
// frames; the export itself streams (ExportGif) and writes the bytes this GIF would have.
std::unique_ptr<TGIFImage> BuildGif(const TProject& project, const TGifOptions& options,
                                    const TExportProgress& progress = {});

// Writes the GIF of the stored frames to `path` (the full file name, extension included),
// replacing an existing file only when the whole GIF has been written; a cancel writes nothing.
// Memory does not grow with the number of frames: frames are rendered, encoded and released
// one after the other. The bytes equal those of BuildGif(project, options) saved to a file.
TExportResult ExportGif(const TProject& project, const QString& path, const TGifOptions& options,
                        const TExportProgress& progress = {});

// The number in the file name of frame `frame`: its decimal digits with leading zeros up to the
// number of digits of the highest frame index (frameCount - 1), so 12 frames give "00" ... "11".
QString BitmapFrameNumber(int frame, int frameCount);

// The files the bitmap export writes for the project, in writing order.
QStringList BitmapFileNames(const TProject& project, const QString& base, const TBitmapOptions& options);

// Writes one 24-bit BMP file per stored frame, named `base` (a path without extension, see
// RemoveExtention in project/ProjectFile.h) + BitmapFrameNumber + ".bmp", plus the "rep" copies
// of repeated frames when the options ask for them. Existing files of these names are replaced
// without asking. Each file is written whole or not at all; on an error or a cancel the files
// written before stay.
TExportResult ExportBitmaps(const TProject& project, const QString& base, const TBitmapOptions& options,
                            const TExportProgress& progress = {});
