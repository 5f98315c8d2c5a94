#pragma once

#include <QByteArray>

class TFigureType;
class TProject;

// What `kelto-cli info` prints about a project or a figure type: a short summary for people
// and one JSON object for scripts. Both describe the objects as the editor holds them after
// loading (handle positions recomputed, names decoded).

// `version` is the version byte of the file the project was read from (3, or 2 for the older
// format).
QByteArray ProjectSummaryText(const TProject& project, int version);
QByteArray ProjectSummaryJson(const TProject& project, int version);

QByteArray FigureTypeSummaryText(const TFigureType& type);
QByteArray FigureTypeSummaryJson(const TFigureType& type);
