/*
 * Builds the text and JSON summaries that the command-line tool prints for a project ("klt") file
 * or a figure type ("stk") file. The text path assembles lines with QString formatting helpers.
 * The JSON path drives one JsonWriter through the Write* helpers, each of which emits one complete
 * array or object right after the caller's Key, so keys and values stay paired. Sound clips are
 * probed by opening a decoder on their encoded bytes, and a failure is reported in the output
 * rather than thrown. Both forms end with the file's section list and are returned as UTF-8 bytes.
 */
#include "cli/FileSummary.h"

#include "cli/JsonWriter.h"
#include "export/Export.h"
#include "figure/FigureType.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "core/KeltoError.h"
#include "sound/SoundDecoder.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace {

// Gives the lowercase word used for a segment kind in both the JSON "kind" value and the text
// lines. Any value outside the three listed kinds falls out of the switch and yields "unknown".
const char* KindName(TSegmentKind kind)
{
    switch (kind) {
    case skLine:
        return "line";
    case skCircle:
        return "circle";
    case skSprite:
        return "sprite";
    }
    return "unknown";
}

// Bits per pixel of a sprite image as stored: 8 (palette indices) or 24 (colour triples).
int ImageBits(const TImageArray& image) { return image.StoreFormat == TImageArray::Format8 ? 8 : 24; }

// Prints a colour as "$" and eight zero-padded hex digits in upper case, so the value 0xff becomes
// "$000000FF".
QString Hex(TColor color) { return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper(); }

// The float and double overloads let each type reach ShortestText without first being converted to
// the other.
QString Number(float value) { return QString::fromLatin1(ShortestText(value)); }
QString Number(double value) { return QString::fromLatin1(ShortestText(value)); }

// ---- JSON ----

const char* InsideName(TCircleInside inside)
{
    // A value outside the four listed cases falls out of the switch and is reported as "white".
    switch (inside) {
    case TCircleInside::White:
        return "white";
    case TCircleInside::Empty:
        return "empty";
    case TCircleInside::Own:
        return "own";
    case TCircleInside::Other:
        return "other";
    }
    return "white";
}

// A styled type's segment: its own colour (null for the figure's), opacity in percent and the
// inside of a circle with its colour.
void WriteSegmentStyle(JsonWriter& json, const TSegmentStyle& style)
{
    // The key is written once, before the branch, so it is always followed by exactly one value:
    // the colour or a null.
    json.Key("color");
    if (style.HasColor)
        json.Int(style.Color);
    else
        json.Null();
    json.Key("opacity").Int(style.Opacity);
    json.Key("inside").String(QString::fromLatin1(InsideName(style.Inside)));
    json.Key("insideColor").Int(style.InsideColor);
}

// Writes one object per segment. It reads Segments and SegmentImages with the same index up to
// SegmentCount, so both must hold at least that many entries. "image" is written for every
// segment, while the text form shows it only for sprites.
void WriteSegments(JsonWriter& json, const TFigureType& type)
{
    json.BeginArray();
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        json.BeginObject();
        json.Key("start").Int(seg.StartHandle);
        json.Key("end").Int(seg.EndHandle);
        json.Key("kind").String(QString::fromLatin1(KindName(seg.Kind)));
        json.Key("length").Float(seg.Length);
        json.Key("angle").Double(seg.Angle);
        json.Key("thickness").Float(seg.Thickness);
        json.Key("static").Bool(seg.Static != 0);
        json.Key("image").Int(type.SegmentImages[static_cast<size_t>(i)]);
        // Style keys appear only on styled types, so unstyled segments keep the shorter object.
        if (type.Styles.IsStyled())
            WriteSegmentStyle(json, type.Styles.Of(i));
        json.EndObject();
    }
    json.EndArray();
}

// The fills of a styled type: each with its handles in order, colour and opacity.
void WriteFills(JsonWriter& json, const TFigureType& type)
{
    json.BeginArray();
    for (const TFill& fill : type.Styles.Fills) {
        json.BeginObject();
        json.Key("handles");
        json.BeginArray();
        // Handles are stored as uint8_t, so each value written lies in 0 to 255.
        for (const uint8_t handle : fill.Handles)
            json.Int(handle);
        json.EndArray();
        json.Key("color").Int(fill.Color);
        json.Key("opacity").Int(fill.Opacity);
        json.EndObject();
    }
    json.EndArray();
}

// Writes one object per stored image. "format" is the bit depth from ImageBits, so it is always 8
// or 24.
void WriteImages(JsonWriter& json, const TFigureType& type)
{
    json.BeginArray();
    for (const auto& image : type.Images) {
        json.BeginObject();
        json.Key("width").Int(image->ImageWidth);
        json.Key("height").Int(image->ImageHeight);
        json.Key("format").Int(ImageBits(*image));
        json.Key("transparentColor").Int(image->TransparentColor);
        json.EndObject();
    }
    json.EndArray();
}

// Root and angles are written as stored. The points come from PoseOf with the type list, which is
// why the list must be passed in. Each point becomes an [x, y] pair.
void WriteFigure(JsonWriter& json, const TFigure& figure, const TFigureTypeList& types)
{
    json.BeginObject();
    json.Key("type").Int(figure.TypeIndex);
    json.Key("scale").Float(figure.Scale);
    json.Key("color").Int(figure.Color);
    json.Key("flipped").Bool(figure.Flipped);
    json.Key("root");
    json.BeginArray();
    const TFloatPoint root = figure.Root();
    json.Float(root.X);
    json.Float(root.Y);
    json.EndArray();
    json.Key("angles");
    json.BeginArray();
    for (const double angle : figure.Angles)
        json.Double(angle);
    json.EndArray();
    json.Key("points");
    json.BeginArray();
    for (const TFloatPoint& p : figure.PoseOf(types).Points) {
        json.BeginArray();
        json.Float(p.X);
        json.Float(p.Y);
        json.EndArray();
    }
    json.EndArray();
    json.EndObject();
}

void WriteBackgrounds(JsonWriter& json, const TProject& project)
{
    json.BeginArray();
    // Starts at 1, leaving out index 0, which the text summary calls White Back. "index" keeps the
    // stored position, so the first entry written has index 1.
    for (int i = 1; i < project.BackgroundCount(); ++i) {
        const TBackground& background = project.Backgrounds[static_cast<size_t>(i)];
        json.BeginObject();
        json.Key("index").Int(i);
        json.Key("name").String(background.Name);
        json.Key("kind").String(background.Image->IsJpeg() ? QStringLiteral("jpeg") : QStringLiteral("bitmap"));
        json.Key("width").Int(background.Image->PictureWidth());
        json.Key("height").Int(background.Image->PictureHeight());
        json.EndObject();
    }
    json.EndArray();
}

void WriteFigureTypes(JsonWriter& json, const TProject& project)
{
    json.BeginArray();
    // Starts at FirstUserSlot, so the built-in slots before it are left out. "slot" carries the
    // absolute slot number, not a position in this array.
    for (int slot = TFigureTypeList::FirstUserSlot; slot < project.FigureTypeCount(); ++slot) {
        const TFigureType& type = project.FigureTypes.Type(slot);
        json.BeginObject();
        json.Key("slot").Int(slot);
        json.Key("name").String(project.FigureTypes.Name(slot));
        json.Key("segments");
        WriteSegments(json, type);
        json.Key("images");
        WriteImages(json, type);
        // "fills" is omitted entirely for an unstyled type instead of being written as an empty
        // array.
        if (type.Styles.IsStyled()) {
            json.Key("fills");
            WriteFills(json, type);
        }
        json.EndObject();
    }
    json.EndArray();
}

// The camera as the camera command takes it: centre in canvas pixels, zoom in per cent, turn
// in degrees.
void WriteCamera(JsonWriter& json, const TCamera& camera, const TProject& project)
{
    // The centre is derived from the camera and the canvas size, giving canvas pixels.
    const QPointF centre = CameraCenter(camera, project.AnimationWidth, project.AnimationHeight);
    json.Key("camera");
    json.BeginObject();
    json.Key("default").Bool(camera.IsDefault());
    json.Key("center");
    json.BeginArray();
    json.Double(centre.x());
    json.Double(centre.y());
    json.EndArray();
    // Zoom is stored as a factor, so 1.5 is reported as 150 per cent.
    json.Key("zoom").Double(camera.Zoom * 100);
    json.Key("turn").Double(camera.Turn);
    json.EndObject();
}

void WriteFrames(JsonWriter& json, const TProject& project)
{
    json.BeginArray();
    for (int i = 0; i < project.FrameCount(); ++i) {
        const TFigures& frame = project.Frames[static_cast<size_t>(i)];
        json.BeginObject();
        // FrameRepeats runs parallel to Frames and is read with the same index.
        json.Key("repeat").Int(project.FrameRepeats[static_cast<size_t>(i)]);
        json.Key("background").Int(frame.BackgroundIndex);
        WriteCamera(json, frame.Camera, project);
        json.Key("figures");
        json.BeginArray();
        for (const TFigure& figure : frame.Items)
            WriteFigure(json, figure, project.FigureTypes);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

void WriteSections(JsonWriter& json, const TSections& sections)
{
    json.BeginArray();
    for (const TSection& section : sections) {
        json.BeginObject();
        json.Key("tag").String(SectionTagText(section.Tag));
        // The size is the section's length in bytes. The tag is rendered by SectionTagText.
        json.Key("size").Int(section.Bytes.size());
        json.EndObject();
    }
    json.EndArray();
}

// ---- text ----

QString SegmentLine(const TFigureType& type, int i)
{
    const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
    QString line = QStringLiteral("  %1: handle %2 -> %3, %4, length %5, angle %6, thickness %7")
                       .arg(i)
                       .arg(seg.StartHandle)
                       .arg(seg.EndHandle)
                       .arg(QString::fromLatin1(KindName(seg.Kind)), Number(seg.Length), Number(seg.Angle),
                            Number(seg.Thickness));
    // Sprite segments gain their image index and static segments gain ", static", in that order,
    // before the newline.
    if (seg.Kind == skSprite)
        line += QStringLiteral(", image %1").arg(type.SegmentImages[static_cast<size_t>(i)]);
    if (seg.Static != 0)
        line += QStringLiteral(", static");
    return line + QLatin1Char('\n');
}

QString ImageLine(const TImageArray& image, int i)
{
    // For example, image 0 of 32 by 16 pixels in 8-bit form with transparent colour 0xff prints as
    // "  0: 32 x 16, 8-bit, transparent colour $000000FF".
    return QStringLiteral("  %1: %2 x %3, %4-bit, transparent colour %5\n")
        .arg(i)
        .arg(image.ImageWidth)
        .arg(image.ImageHeight)
        .arg(ImageBits(image))
        .arg(Hex(image.TransparentColor));
}

QString TypeDetails(const TFigureType& type)
{
    QString text = QStringLiteral("segments: %1\n").arg(type.SegmentCount);
    for (int i = 0; i < type.SegmentCount; ++i)
        text += SegmentLine(type, i);
    text += QStringLiteral("images: %1\n").arg(type.ImageCount());
    for (int i = 0; i < type.ImageCount(); ++i)
        text += ImageLine(*type.Images[static_cast<size_t>(i)], i);
    return text;
}

// The singular word is used only for a count of exactly 1, so 0 gives "0 bytes" and 1 gives "1
// byte".
QString Plural(qint64 count, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? singular : plural));
}

QString SectionText(const TSection& section)
{
    return QStringLiteral("%1 (%2)").arg(SectionTagText(section.Tag), Plural(section.Bytes.size(), "byte", "bytes"));
}

// Nothing for a file without sections, so that its summary reads as it always has.
QString SectionLines(const TSections& sections)
{
    if (sections.empty())
        return QString();
    QString text = QStringLiteral("sections: %1\n").arg(sections.size());
    for (const TSection& section : sections)
        text += QStringLiteral("  ") + SectionText(section) + QLatin1Char('\n');
    return text;
}

}  // namespace

// Joins each section's "tag (n bytes)" text with ", ". An empty list yields an empty string.
QString SectionList(const TSections& sections)
{
    QStringList items;
    for (const TSection& section : sections)
        items << SectionText(section);
    return items.join(QStringLiteral(", "));
}

namespace {

// Decodes stays false when probing failed, and in that case Info keeps its default value and must
// not be read.
struct TClipFacts {
    bool Decodes = false;
    TSoundDecoder::TInfo Info;
};

// What the clip's bytes say about themselves; opening reads only the header.
TClipFacts FactsOf(const TSoundClip& clip)
{
    TClipFacts facts;
    // A KeltoError from the decoder's constructor or from Info is swallowed. Decodes is set only
    // after Info has returned, so a failure at either step leaves it false. Exceptions of other
    // types still propagate.
    try {
        TSoundDecoder decoder(clip.Encoded, clip.Name);
        facts.Info = decoder.Info();
        facts.Decodes = true;
    } catch (const KeltoError&) {
    }
    return facts;
}

// One text line per clip, numbered by the caller. The start frame is stored zero-based and shown
// one-based. The duration is Samples divided by SoundMixRate with three decimals, so a clip whose
// sample count equals SoundMixRate shows "1.000 s".
QString ClipLine(const TSoundClip& clip, int number)
{
    const TClipFacts facts = FactsOf(clip);
    QString line = QStringLiteral("  %1: \"%2\", frame %3, %4 s, ")
                       .arg(number)
                       .arg(clip.Name)
                       .arg(clip.StartFrame + 1)
                       .arg(double(clip.Samples) / SoundMixRate, 0, 'f', 3);
    // Codec, channel count and rate come from the file header only when probing succeeded.
    // Otherwise the line states that the clip plays as silence.
    if (facts.Decodes)
        line += QStringLiteral("%1, %2, %3 Hz, ")
                    .arg(facts.Info.Codec, Plural(facts.Info.Channels, "channel", "channels"))
                    .arg(facts.Info.Rate);
    else
        line += QStringLiteral("cannot be decoded (plays as silence), ");
    // The clip volume is printed as a per-cent figure.
    line += QStringLiteral("volume %1 %").arg(clip.Volume);
    if (clip.Muted)
        line += QStringLiteral(", muted");
    return line + QLatin1Char('\n');
}

void WriteSounds(JsonWriter& json, const TProject& project)
{
    json.BeginArray();
    for (const TSoundClip& clip : project.Sounds) {
        // Each clip is probed again here. "rate" is the fixed mix rate that "samples" is counted
        // in, while "fileRate" is the rate read from the clip's own header and appears only when
        // the clip decodes.
        const TClipFacts facts = FactsOf(clip);
        json.BeginObject();
        json.Key("name").String(clip.Name);
        json.Key("frame").Int(clip.StartFrame + 1);
        json.Key("samples").Int(clip.Samples);
        json.Key("rate").Int(SoundMixRate);
        json.Key("bytes").Int(clip.Encoded.size());
        json.Key("volume").Int(clip.Volume);
        json.Key("muted").Bool(clip.Muted);
        json.Key("decodes").Bool(facts.Decodes);
        if (facts.Decodes) {
            json.Key("codec").String(facts.Info.Codec);
            json.Key("channels").Int(facts.Info.Channels);
            json.Key("fileRate").Int(facts.Info.Rate);
        }
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace

// Clips are numbered from 1 in stored order. The text is built as a QString and encoded to UTF-8
// once at the end.
QByteArray SoundClipLines(const TProject& project)
{
    QString text;
    for (size_t i = 0; i < project.Sounds.size(); ++i)
        text += ClipLine(project.Sounds[i], int(i) + 1);
    return text.toUtf8();
}

QByteArray ProjectSummaryText(const TProject& project, const TFileLayout& layout)
{
    QString text = QStringLiteral("Kelto project, version %1\n").arg(layout.Version);
    text += QStringLiteral("canvas: %1 x %2\n").arg(project.AnimationWidth).arg(project.AnimationHeight);
    // The fps text comes from FramesPerSecondText. Files of OldProjectVersion get a note that the
    // rate shown is a default, not a stored value.
    text += QStringLiteral("playback: %1 ms a frame (%2 fps)%3\n")
                .arg(project.FrameRate)
                .arg(FramesPerSecondText(project.FrameRate))
                .arg(layout.Version != OldProjectVersion
                         ? QString()
                         : QStringLiteral(" (not stored in this version; the editor's default)"));
    text += QStringLiteral("smooth lines: %1\n").arg(project.SmoothLines ? QStringLiteral("on") : QStringLiteral("off"));

    // The count subtracts one for index 0, so a project holding only White Back reports 0.
    text += QStringLiteral("backgrounds: %1 besides White Back\n").arg(project.BackgroundCount() - 1);
    for (int i = 1; i < project.BackgroundCount(); ++i) {
        const TBackground& background = project.Backgrounds[static_cast<size_t>(i)];
        text += QStringLiteral("  %1: \"%2\", %3, %4 x %5\n")
                    .arg(i)
                    .arg(background.Name, background.Image->IsJpeg() ? QStringLiteral("JPEG") : QStringLiteral("bitmap"))
                    .arg(background.Image->PictureWidth())
                    .arg(background.Image->PictureHeight());
    }

    text += QStringLiteral("figure types: %1 besides Stickman\n")
                .arg(project.FigureTypeCount() - TFigureTypeList::FirstUserSlot);
    for (int slot = TFigureTypeList::FirstUserSlot; slot < project.FigureTypeCount(); ++slot) {
        const TFigureType& type = project.FigureTypes.Type(slot);
        text += QStringLiteral("  %1: \"%2\", %3, %4\n")
                    .arg(slot)
                    .arg(project.FigureTypes.Name(slot), Plural(type.SegmentCount, "segment", "segments"),
                         Plural(type.ImageCount(), "image", "images"));
    }

    // Both totals are qint64, so summing per-frame repeats and figure counts over many frames
    // cannot overflow an int.
    qint64 shown = 0;
    qint64 figures = 0;
    for (int i = 0; i < project.FrameCount(); ++i) {
        shown += project.FrameRepeats[static_cast<size_t>(i)];
        figures += project.Frames[static_cast<size_t>(i)].Count();
    }
    text += QStringLiteral("frames: %1 stored, %2 shown with repeats, %3 in all\n")
                .arg(project.FrameCount())
                .arg(shown)
                .arg(Plural(figures, "figure", "figures"));
    // The sounds block appears only when there are clips. Its lines come from SoundClipLines,
    // decoded back from UTF-8.
    if (!project.Sounds.empty())
        text += QStringLiteral("sounds: %1\n").arg(project.Sounds.size()) + QString::fromUtf8(SoundClipLines(project));
    // Sections come last and add nothing when the layout has none.
    text += SectionLines(layout.Sections);
    return text.toUtf8();
}

QByteArray ProjectSummaryJson(const TProject& project, const TFileLayout& layout)
{
    JsonWriter json;
    json.BeginObject();
    json.Key("format").String(QStringLiteral("klt"));
    json.Key("version").Int(layout.Version);
    json.Key("width").Int(project.AnimationWidth);
    json.Key("height").Int(project.AnimationHeight);
    // "rate" and "intervalMs" carry the same millisecond value. The max with 1 keeps a zero or
    // negative rate from dividing by zero: a rate of 40 gives 25 fps, and 0 gives 1000.
    json.Key("rate").Int(project.FrameRate);
    json.Key("intervalMs").Int(project.FrameRate);
    json.Key("fps").Double(1000.0 / std::max(project.FrameRate, 1));
    json.Key("smooth").Bool(project.SmoothLines);
    json.Key("backgrounds");
    WriteBackgrounds(json, project);
    json.Key("figureTypes");
    WriteFigureTypes(json, project);
    json.Key("frames");
    WriteFrames(json, project);
    // "sounds" is omitted when there are no clips, while "sections" is always present, even as an
    // empty array.
    if (!project.Sounds.empty()) {
        json.Key("sounds");
        WriteSounds(json, project);
    }
    json.Key("sections");
    WriteSections(json, layout.Sections);
    json.EndObject();
    // A newline is appended so the JSON ends its line like the text output.
    return json.Text() + '\n';
}

QByteArray FigureTypeSummaryText(const TFigureType& type, const TFileLayout& layout)
{
    // Header line, then the type's segments and images, then any sections, encoded to UTF-8 once.
    return (QStringLiteral("Kelto figure type, version %1\n").arg(layout.Version) + TypeDetails(type) +
            SectionLines(layout.Sections))
        .toUtf8();
}

// Same segment, image and fill writers as the project form, under format "stk" with no name or
// slot. "fills" is present only for a styled type.
QByteArray FigureTypeSummaryJson(const TFigureType& type, const TFileLayout& layout)
{
    JsonWriter json;
    json.BeginObject();
    json.Key("format").String(QStringLiteral("stk"));
    json.Key("version").Int(layout.Version);
    json.Key("segments");
    WriteSegments(json, type);
    json.Key("images");
    WriteImages(json, type);
    if (type.Styles.IsStyled()) {
        json.Key("fills");
        WriteFills(json, type);
    }
    json.Key("sections");
    WriteSections(json, layout.Sections);
    json.EndObject();
    return json.Text() + '\n';
}
