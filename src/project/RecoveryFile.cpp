/*
 * Builds and reads recovery files. RecoveryContent writes the header, the project data from
 * ProjectDataAndSoundRanges and the edited frame, moving the sound ranges so they point into the
 * whole content; RecoveryFileBytes compresses that at the fastest level, keeping those ranges in
 * stored blocks. ReadRecoveryFile inflates the file, and ReadRecoveryData checks each field
 * against the project it loads; any KeltoError becomes the one damaged-recovery message.
 */
#include "project/RecoveryFile.h"

#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/KeltoError.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

namespace {

const QByteArray Magic = QByteArrayLiteral("KLTRECV1");
constexpr int FastestCompression = 1;
// Far above any real file name.
constexpr uint32_t MaxFileNameBytes = 64 * 1024;

TRecovered ReadRecoveryData(const QByteArray& data, int currentFrameRate)
{
    ByteReader in(data, DamagedRecoveryMessage);
    in.Require(in.Bytes(Magic.size()) == Magic);
    TRecovered recovered;
    const uint32_t nameSize = in.U32();
    in.Require(nameSize <= MaxFileNameBytes);
    recovered.Edit.FileName = QString::fromUtf8(in.Bytes(nameSize));
    recovered.Edit.EditedFrame = in.I32();
    recovered.Edit.RepeatValue = in.U16();
    in.Require(recovered.Edit.RepeatValue >= 1);
    const uint32_t projectSize = in.U32();
    in.Require(projectSize <= static_cast<uint64_t>(in.Remaining()));
    const QByteArray projectData = in.Bytes(projectSize);
    recovered.Project = LoadProjectFromData(projectData, currentFrameRate);
    // What RecoveryData writes: the current format, with or without sections.
    in.Require(projectData.size() > 0 && static_cast<uint8_t>(projectData[0]) != OldProjectVersion);
    // -1 is the end frame, so the valid range is -1 to FrameCount()-1; the check waits until the
    // project is loaded, since the count comes from it.
    in.Require(recovered.Edit.EditedFrame >= -1 && recovered.Edit.EditedFrame < recovered.Project->FrameCount());
    recovered.Edit.EditedFigures.LoadFromStream(in, recovered.Project->FigureTypes);
    in.Require(recovered.Edit.EditedFigures.BackgroundIndex < recovered.Project->BackgroundCount());
    // The camera record is written only for a non-default camera, so any bytes left after the
    // frame record must be that camera.
    if (!in.AtEnd())
        recovered.Edit.EditedFigures.Camera = TCamera::Load(in);
    in.Require(in.AtEnd());
    // The edited frame comes back as the editor had it: with its handles.
    recovered.Edit.EditedFigures.Pose(recovered.Project->FigureTypes);
    return recovered;
}

}  // namespace

QByteArray RecoveryData(const TProject& project, const TRecoveredEdit& edit)
{
    return RecoveryContent(project, edit).Bytes;
}

TRecoveryContent RecoveryContent(const TProject& project, const TRecoveredEdit& edit)
{
    TRecoveryContent content;
    QByteArray& data = content.Bytes;
    ByteWriter out(data);
    out.Bytes(Magic);
    const QByteArray name = edit.FileName.toUtf8();
    out.U32(static_cast<uint32_t>(name.size()));
    out.Bytes(name);
    out.I32(edit.EditedFrame);
    out.U16(static_cast<uint16_t>(edit.RepeatValue));
    const QByteArray projectData = ProjectDataAndSoundRanges(project, content.Stored);
    out.U32(static_cast<uint32_t>(projectData.size()));
    // The ranges count from the start of the project data; adding the bytes already written (8 + 4
    // + name + 4 + 2 + 4, so 23 for a one-byte name) makes them positions in the whole content.
    for (TByteRange& range : content.Stored)
        range.Start += data.size();
    out.Bytes(projectData);
    edit.EditedFigures.SaveToStream(out, project.FigureTypes);
    if (!edit.EditedFigures.Camera.IsDefault())
        edit.EditedFigures.Camera.Save(out);
    // Checked last, so the limit covers the edited frame as well as the project data.
    CheckProjectDataSize(data.size());
    return content;
}

QByteArray RecoveryFileBytes(const QByteArray& data, const std::vector<TByteRange>& stored)
{
    QByteArray file;
    CompressStream(data, file, FastestCompression, stored);
    return file;
}

TRecovered ReadRecoveryFile(const QByteArray& fileBytes, int currentFrameRate)
{
    // Whatever is wrong inside, the user learns one thing: this file cannot be restored.
    try {
        QByteArray data;
        DecompressStream(fileBytes, 0, data, ProjectDataLimit());
        return ReadRecoveryData(data, currentFrameRate);
    } catch (const KeltoError&) {
        throw KeltoError(DamagedRecoveryMessage);
    }
}
