#include "project/ProjectFile.h"

#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "project/CameraSection.h"
#include "project/Project.h"
#include "project/SoundClips.h"

#include <atomic>

namespace {

constexpr int CompressionLevelBest = 3;  // zlib level 9
constexpr int MinFrameRate = 1;
constexpr int MaxFrameRate = 100;
// The most uncompressed data read or written, far above any real project (10,000 frames of 10
// figures inflate to about 10 MB); tests lower it.
std::atomic<qsizetype> projectDataLimit{DefaultInflateLimit};

// Name string: one length byte and the 8-bit text. Longer names are cut to their first
// 255 characters here, the one place names are written.
void WriteName(ByteWriter& out, const QString& name)
{
    const QByteArray text = name.left(MaxStoredNameLength).toLatin1();
    out.U8(static_cast<uint8_t>(text.size()));
    out.Bytes(text);
}

QString ReadName(ByteReader& in)
{
    const uint8_t length = in.U8();
    return QString::fromLatin1(in.Bytes(length));
}


void ReadAnimationSize(ByteReader& in, TProject& project)
{
    project.AnimationWidth = in.I32();
    project.AnimationHeight = in.I32();
    in.Require(project.AnimationWidth >= 1 && project.AnimationHeight >= 1 &&
               project.AnimationWidth <= TImageGeneral::MaxSide &&
               project.AnimationHeight <= TImageGeneral::MaxSide &&
               qint64(project.AnimationWidth) * project.AnimationHeight <= TImageGeneral::MaxPixels);
}

// Type count T (2..254) and the records of slots 2 .. T-1 with their names.
void ReadFigureTypes(ByteReader& in, TProject& project)
{
    const int count = in.U8();
    in.Require(count >= TFigureTypeList::FirstUserSlot && count <= TProject::MaxFigureTypes);
    for (int slot = TFigureTypeList::FirstUserSlot; slot < count; ++slot) {
        auto type = std::make_unique<TFigureType>();
        type->LoadFromStream(in);
        in.Require(type->SegmentCount > 0);
        project.FigureTypes.Add(std::move(type), ReadName(in));
    }
}

// The frame count, checked against the bytes left so that a hostile count cannot make the
// reader reserve more than the data could hold.
int ReadFrameCount(ByteReader& in, qsizetype leastBytesPerFrame)
{
    const int32_t count = in.I32();
    in.Require(count >= 0 && count <= in.Remaining() / leastBytesPerFrame);
    return count;
}

}  // namespace

namespace {

// Unlike the general DecompressStream this insists on the end of the stream, so a file cut
// anywhere, even inside its checksum, is refused.
QByteArray InflatedProjectData(TInflateEnd end, QByteArray data)
{
    switch (end) {
    case TInflateEnd::Complete:
        // The room taken for the data may be far more than it needed; a sound clip may keep
        // the data for as long as the project is open.
        if (data.capacity() > data.size() + data.size() / 4)
            data.squeeze();
        return data;
    case TInflateEnd::SourceEnded:
    case TInflateEnd::TooLarge:
        throw KeltoError(DamagedProjectMessage);
    case TInflateEnd::Invalid:
        break;
    }
    throw KeltoError(QStringLiteral("Error"));
}

}  // namespace

QByteArray InflateProjectFile(const QByteArray& file)
{
    QByteArray data;
    const TInflateEnd end = InflateAppending(file, 0, data, ProjectDataLimit());
    return InflatedProjectData(end, std::move(data));
}

QString RemoveExtention(const QString& name)
{
    if (name.size() >= 4 && name[name.size() - 4] == QLatin1Char('.'))
        return name.left(name.size() - 4);
    return name;
}

// "SMTH", the smooth setting: one byte, 1 = smooth lines. Written only when smooth lines are
// on, so a pixel project with nothing else new stays a version-3 file; no section means off,
// the look of every file written before the setting existed.
TProjectSectionHandler SmoothSection()
{
    return {SectionTag("SMTH"),
            [](ByteReader& in, TProject& project) {
                const uint8_t value = in.U8();
                in.Require(value <= 1);
                project.SmoothLines = value == 1;
            },
            [](const TProject& project) -> std::optional<QByteArray> {
                if (!project.SmoothLines)
                    return std::nullopt;
                return QByteArray(1, char(1));
            }};
}

// "TSTY", the styles of the project's figure types: u8 N, then N entries of u8 slot (2 and up,
// ascending, each below the type count) followed by that type's styles as figure type files
// hold them (figure/FigureStyle.cpp). Only styled types have an entry; the section is written
// only when one has.
TProjectSectionHandler TypeStylesSection()
{
    return {SectionTag("TSTY"),
            [](ByteReader& in, TProject& project) {
                const int count = in.U8();
                int previous = TFigureTypeList::FirstUserSlot - 1;
                for (int i = 0; i < count; ++i) {
                    const int slot = in.U8();
                    in.Require(slot > previous && slot < project.FigureTypeCount());
                    previous = slot;
                    TFigureType& type = project.FigureTypes.Type(slot);
                    ReadStyles(in, type.Styles, type.SegmentCount);
                }
            },
            [](const TProject& project) -> std::optional<QByteArray> {
                QByteArray bytes(1, 0);
                ByteWriter out(bytes);
                int count = 0;
                for (int slot = TFigureTypeList::FirstUserSlot; slot < project.FigureTypeCount(); ++slot) {
                    const TFigureStyles& styles = project.FigureTypes.Type(slot).Styles;
                    if (!styles.IsStyled())
                        continue;
                    out.U8(static_cast<uint8_t>(slot));
                    WriteStyles(out, styles);
                    ++count;
                }
                if (count == 0)
                    return std::nullopt;
                bytes[0] = static_cast<char>(count);
                return bytes;
            }};
}

const TProjectSectionTable& ProjectSections()
{
    // Each capability that stores more than the version-3 data adds {tag, read, write} here
    // and documents its section's layout beside its code.
    static const TProjectSectionTable table{
        {SoundSectionTag, ReadSoundSection, WriteSoundSection},  // project/SoundClips.h
        SmoothSection(),
        TypeStylesSection(),
        {CameraSectionTag, ReadCameraSection, WriteCameraSection},  // project/CameraSection.h
    };
    return table;
}

TSections ProjectSectionsToWrite(const TProject& project, const TProjectSectionTable& sections)
{
    return SectionsToWrite(project, sections, project.UnknownSections);
}

namespace {

QByteArray ProjectDataWith(const TProject& project, const TSections& written)
{
    QByteArray data;
    ByteWriter out(data);
    out.U8(written.empty() ? ProjectVersion : SectionedProjectVersion);
    out.I32(project.AnimationWidth);
    out.I32(project.AnimationHeight);
    out.U8(static_cast<uint8_t>(project.BackgroundCount()));
    for (int i = 1; i < project.BackgroundCount(); ++i) {
        const TBackground& background = project.Backgrounds[static_cast<size_t>(i)];
        background.Image->SaveToStream(out);
        WriteName(out, background.Name);
    }
    out.U8(static_cast<uint8_t>(project.FigureTypeCount()));
    for (int slot = TFigureTypeList::FirstUserSlot; slot < project.FigureTypeCount(); ++slot) {
        project.FigureTypes.Type(slot).SaveToStream(out);
        WriteName(out, project.FigureTypes.Name(slot));
    }
    out.I32(project.FrameCount());
    for (int i = 0; i < project.FrameCount(); ++i) {
        out.U16(project.FrameRepeats[static_cast<size_t>(i)]);
        project.Frames[static_cast<size_t>(i)].SaveToStream(out, project.FigureTypes);
    }
    out.I32(project.FrameRate);
    WriteSections(out, written);
    return data;
}

// Where the sound section's content lies in `data`, which ends with the sections `written`:
// encoded sound hardly compresses, and stored as it is it opens at the speed of a copy.
std::vector<TByteRange> SoundRanges(const QByteArray& data, const TSections& written)
{
    std::vector<TByteRange> ranges;
    qsizetype end = data.size();
    for (auto section = written.rbegin(); section != written.rend(); ++section) {
        end -= section->Bytes.size();
        if (section->Tag == SoundSectionTag)
            ranges.push_back(TByteRange{end, section->Bytes.size()});
        end -= 8;
    }
    return ranges;
}

}  // namespace

QByteArray ProjectData(const TProject& project, const TProjectSectionTable& sections)
{
    return ProjectDataWith(project, ProjectSectionsToWrite(project, sections));
}

QByteArray ProjectDataAndSoundRanges(const TProject& project, std::vector<TByteRange>& soundRanges,
                                     const TProjectSectionTable& sections)
{
    const TSections written = ProjectSectionsToWrite(project, sections);
    QByteArray data = ProjectDataWith(project, written);
    soundRanges = SoundRanges(data, written);
    return data;
}

qsizetype ProjectDataLimit() { return projectDataLimit; }

void SetProjectDataLimit(qsizetype bytes) { projectDataLimit = bytes > 0 ? bytes : DefaultInflateLimit; }

void CheckProjectDataSize(qsizetype size)
{
    if (size > ProjectDataLimit())
        throw KeltoError(ProjectTooLargeMessage);
}

QByteArray ProjectFileBytes(const TProject& project, const TProjectSectionTable& sections)
{
    std::vector<TByteRange> soundRanges;
    const QByteArray data = ProjectDataAndSoundRanges(project, soundRanges, sections);
    CheckProjectDataSize(data.size());
    QByteArray file;
    CompressStream(data, file, CompressionLevelBest, soundRanges);
    return file;
}

void SaveProject(const TProject& project, const QString& name)
{
    WriteFileAtomically(name + QStringLiteral(".klt"), ProjectFileBytes(project));
}

void LoadProjectData(ByteReader& in, TProject& project)
{
    ReadAnimationSize(in, project);

    const int backgrounds = in.U8();
    in.Require(backgrounds >= 1);
    for (int i = 1; i < backgrounds; ++i) {
        auto image = std::make_unique<TImageGeneral>();
        image->LoadFromStream(in);
        const QString name = ReadName(in);
        project.AddBackground(std::move(image), name);
    }

    ReadFigureTypes(in, project);

    // Each frame is at least its repeat count, background index and figure count.
    const int frames = ReadFrameCount(in, 4);
    project.Frames.reserve(static_cast<size_t>(frames));
    project.FrameRepeats.reserve(static_cast<size_t>(frames));
    TFigure::TRecordChecks checks;
    for (int i = 0; i < frames; ++i) {
        const uint16_t repeat = in.U16();
        in.Require(repeat >= 1);
        project.Frames.emplace_back();
        project.Frames.back().LoadFromStream(in, project.FigureTypes, checks);
        in.Require(project.Frames.back().BackgroundIndex < project.BackgroundCount());
        project.FrameRepeats.push_back(repeat);
    }

    project.FrameRate = in.I32();
    in.Require(project.FrameRate >= MinFrameRate && project.FrameRate <= MaxFrameRate);
}

void LoadProjectDataOld(ByteReader& in, TProject& project)
{
    const bool hasBackground = in.U8() != 0;
    ReadAnimationSize(in, project);
    if (hasBackground) {
        const bool jpeg = in.U8() == 1;
        auto image = std::make_unique<TImageGeneral>();
        image->LoadFromStreamAs(in, jpeg);
        project.AddBackground(std::move(image), jpeg ? QStringLiteral("Background1.jpg")
                                                     : QStringLiteral("Background1.bmp"));
    }

    ReadFigureTypes(in, project);

    // Each frame is at least its figure count.
    const int frames = ReadFrameCount(in, 1);
    project.Frames.reserve(static_cast<size_t>(frames));
    project.FrameRepeats.reserve(static_cast<size_t>(frames));
    TFigure::TRecordChecks checks;
    for (int i = 0; i < frames; ++i) {
        TFigures frame;
        frame.BackgroundIndex = hasBackground ? 1 : 0;
        frame.SetCount(in.U8());
        for (TFigure& figure : frame.Items)
            figure.LoadFromStream(in, project.FigureTypes, checks);
        project.Frames.push_back(std::move(frame));
        project.FrameRepeats.push_back(1);
    }
    in.Require(in.AtEnd());
}

TProjectFileContent ReadProjectFileData(const QByteArray& data, int currentFrameRate,
                                        const TProjectSectionTable& sections)
{
    if (data.isEmpty())
        throw KeltoError(DamagedProjectMessage);
    TProjectFileContent content;
    content.Layout.Version = static_cast<uint8_t>(data[0]);
    const int version = content.Layout.Version;
    if (version != ProjectVersion && version != SectionedProjectVersion && version != OldProjectVersion)
        throw KeltoError(IncompatibleProjectMessage);
    content.Project = std::make_unique<TProject>();
    TProject& project = *content.Project;
    project.FrameRate = currentFrameRate;
    ByteReader in(data, DamagedProjectMessage, 1);
    if (version == OldProjectVersion) {
        LoadProjectDataOld(in, project);
        return content;
    }
    LoadProjectData(in, project);
    if (version == ProjectVersion)
        in.Require(in.AtEnd());
    else
        content.Layout.Sections = ReadSections(in);
    project.UnknownSections = ReadKnownSections(content.Layout.Sections, sections, project, DamagedProjectMessage);
    return content;
}

std::unique_ptr<TProject> LoadProjectFromData(const QByteArray& data, int currentFrameRate,
                                              const TProjectSectionTable& sections)
{
    return ReadProjectFileData(data, currentFrameRate, sections).Project;
}

std::unique_ptr<TProject> LoadProjectFromBytes(const QByteArray& fileBytes, int currentFrameRate,
                                               const TProjectSectionTable& sections)
{
    return LoadProjectFromData(InflateProjectFile(fileBytes), currentFrameRate, sections);
}

std::unique_ptr<TProject> LoadProject(const QString& fileName, int currentFrameRate)
{
    // Inflated as it is read: a long sound is then in memory once, in the data, and not a
    // second time in the file's packed bytes.
    QFile file;
    OpenWholeFile(file, fileName);
    QByteArray data;
    const TInflateEnd end = InflateDevice(file, data, ProjectDataLimit());
    CheckWholeFileRead(file, fileName);
    return LoadProjectFromData(InflatedProjectData(end, std::move(data)), currentFrameRate);
}
