#pragma once

#include "project/Figures.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TFigureTypeList;
class TProject;

// Frames generated between two key poses. In-between k of N lies at t = k / (N + 1) between
// key frames A and B and is posed at s = e(t) of the chosen easing:
//   linear  e(t) = t
//   in      e(t) = t^2
//   out     e(t) = 1 - (1 - t)^2
//   in-out  e(t) = 2t^2 for t < 0.5, else 1 - 2(1 - t)^2
// Figure j of A and figure j of B form a pair when both exist with the same type and the same
// flip. A pair's root, segment angles (each the shorter way round), scale and colour channels
// are interpolated at s and the handles and bounds recomputed from them. Any other figure j is
// shown unchanged: A's while t < 0.5, B's from t >= 0.5, and so is the background. The camera
// moves at s too (InBetweenCamera).
enum class TEasing { Linear, In, Out, InOut };

inline constexpr int MinInBetweens = 1;
inline constexpr int MaxInBetweens = 100;

double Ease(TEasing easing, double t);

// The easing's command-line name ("linear", "in", "out", "in-out") and back.
QString EasingName(TEasing easing);
std::optional<TEasing> EasingNamed(const QString& name);
QStringList EasingNames();

// The frame at t (0 < t < 1) between `a` and `b`, whose figures name types of `types`.
TFigures InBetweenFrame(const TFigureTypeList& types, const TFigures& a, const TFigures& b, double t,
                        TEasing easing);

// The `count` frames between `a` and `b`, in order.
std::vector<TFigures> MakeInBetweens(const TFigureTypeList& types, const TFigures& a, const TFigures& b, int count,
                                     TEasing easing);

// The `count` in-betweens between stored frame `frame` (from 0) and the frame after it. Throws
// KeltoError when `frame` has no successor, `count` is outside MinInBetweens..MaxInBetweens or
// inserting them would pass the project's frame limit.
std::vector<TFigures> InBetweensAfter(const TProject& project, int frame, int count, TEasing easing);

// Inserts those in-betweens after stored frame `frame`, each with repeat count 1. Throws as
// InBetweensAfter, with nothing changed.
void InsertInBetweens(TProject& project, int frame, int count, TEasing easing);
