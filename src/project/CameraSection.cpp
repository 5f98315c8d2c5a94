/*
 * Reads and writes the camera section. Writing lists, by ascending index, each frame whose camera
 * is not the default, and returns nothing when there is none. Reading checks the count, the order
 * and range of each index and each camera before storing it in its frame.
 */
#include "project/CameraSection.h"

#include "core/ByteStream.h"
#include "project/Project.h"

namespace {

constexpr int EntrySize = 4 + TCamera::RecordSize;

}  // namespace

void ReadCameraSection(ByteReader& in, TProject& project)
{
    const uint32_t count = in.U32();
    // Each entry takes 36 bytes, so 100 bytes left allow at most 2 entries.
    in.Require(count <= static_cast<uint64_t>(in.Remaining()) / EntrySize);
    int64_t previous = -1;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t index = in.U32();
        in.Require(int64_t(index) > previous && int64_t(index) < project.FrameCount());
        project.Frames[index].Camera = TCamera::Load(in);
        previous = index;
    }
}

std::optional<QByteArray> WriteCameraSection(const TProject& project)
{
    uint32_t count = 0;
    for (const TFigures& frame : project.Frames)
        count += frame.Camera.IsDefault() ? 0 : 1;
    if (count == 0)
        return std::nullopt;
    QByteArray bytes;
    ByteWriter out(bytes);
    out.U32(count);
    for (int i = 0; i < project.FrameCount(); ++i) {
        const TCamera& camera = project.Frames[static_cast<size_t>(i)].Camera;
        if (camera.IsDefault())
            continue;
        out.U32(static_cast<uint32_t>(i));
        camera.Save(out);
    }
    return bytes;
}
