#pragma once

#include "core/Sections.h"

#include <QByteArray>

#include <optional>

class ByteReader;
class TProject;

// The project file section that holds the cameras of the stored frames, tag "CAMR". Only
// frames whose camera is not the default are listed; a project without such frames writes no
// section (and so stays a version-3 file). Layout:
//
//   u32        N, the number of entries
//   N times    u32 frame index (from 0; strictly increasing, below the number of stored frames)
//              the camera record (TCamera::Save: X, Y, Zoom, Turn as little-endian doubles)
//
// Reading refuses a count that the section's bytes cannot hold, an index out of order or out
// of range and a camera out of its limits, with the file's "damaged" message.
inline constexpr uint32_t CameraSectionTag = SectionTag("CAMR");

void ReadCameraSection(ByteReader& in, TProject& project);
std::optional<QByteArray> WriteCameraSection(const TProject& project);
