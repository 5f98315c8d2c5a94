#pragma once

#include "core/Sections.h"

#include <QByteArray>

class TFigureType;
class TProject;

// What `kelto-cli info` prints about a project or a figure type: a short summary for people
// and one JSON object for scripts. Both describe the objects as the editor holds them after
// loading (handle positions recomputed, names decoded).

// `layout` is what the file held besides the object: its version byte (4 or 3, or 2 for the
// older project format; 2 or 1 for a figure type) and its sections, listed with their tags
// and sizes (the text lists them only when there are any).
QByteArray ProjectSummaryText(const TProject& project, const TFileLayout& layout);
QByteArray ProjectSummaryJson(const TProject& project, const TFileLayout& layout);

QByteArray FigureTypeSummaryText(const TFigureType& type, const TFileLayout& layout);
QByteArray FigureTypeSummaryJson(const TFigureType& type, const TFileLayout& layout);

// The project's sound clips, one line each, numbered from 1: name, start frame (from 1),
// duration, codec, channels, rate, volume, and whether it is muted or no longer decodes.
QByteArray SoundClipLines(const TProject& project);

// "SMTH (12 bytes), XTRA (1 byte)": the sections as one line of text.
QString SectionList(const TSections& sections);
