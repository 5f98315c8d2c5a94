/*
 * Builds in-between frames between two stored frames. Each frame at t = k / (count + 1) is eased
 * to s. Figures at the same index with the same type and flip are blended: scale, each colour
 * channel, each angle the shorter way round, and the root. Other figures, and the background, come
 * from whichever end frame t is nearer, switching at 0.5; the camera is blended by
 * InBetweenCamera. InsertInBetweens checks the request, builds the frames, inserts them with
 * repeat 1 and shifts sound clips to follow their frames.
 */
#include "project/InBetweens.h"

#include "core/Geometry.h"
#include "core/KeltoError.h"
#include "core/VectorState.h"
#include "figure/FigureTypeList.h"
#include "project/Project.h"
#include "project/SoundChanges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

struct TEasingEntry {
    TEasing Easing;
    const char* Name;
};

constexpr TEasingEntry EasingTable[] = {
    {TEasing::Linear, "linear"},
    {TEasing::In, "in"},
    {TEasing::Out, "out"},
    {TEasing::InOut, "in-out"},
};

// The file format counts frames in a signed 32-bit number.
constexpr int MaxFrameCount = std::numeric_limits<int32_t>::max();

// An s of 0 gives a and an s of 1 gives b.
double Lerp(double a, double b, double s) { return a + s * (b - a); }

// b - a brought into (-pi, pi]: the turn from a to b the shorter way round.
double ShortTurn(double a, double b)
{
    // For example, a = 0.1 and b = 6.2 give d = 6.1 > pi, so d becomes about -0.18: a small turn
    // back past 0 instead of nearly a full turn forward.
    double d = std::fmod(b - a, TwoPi);  // in (-2pi, 2pi)
    if (d > Pi)
        d -= TwoPi;
    else if (d <= -Pi)
        d += TwoPi;
    return d;
}

TColor LerpColor(TColor a, TColor b, double s)
{
    TColor result = 0;
    // Only the three low bytes, bits 0 to 23, are blended; the top byte of the result stays 0.
    for (int shift = 0; shift < 24; shift += 8) {
        const double channel = Lerp((a >> shift) & 0xFF, (b >> shift) & 0xFF, s);
        result |= static_cast<TColor>(Round(channel)) << shift;
    }
    return result;
}

// Figures that differ in type or flip are never blended.
bool Paired(const TFigure& a, const TFigure& b) { return a.TypeIndex == b.TypeIndex && a.Flipped == b.Flipped; }

TFigure InBetweenFigure(const TFigureTypeList& types, const TFigure& a, const TFigure& b, double s)
{
    // The figure starts as a copy of a, so every field that is not blended below comes from a.
    TFigure figure = a;
    figure.Scale = static_cast<float>(Lerp(a.Scale, b.Scale, s));
    figure.Color = LerpColor(a.Color, b.Color, s);
    // Only as many angles as both figures have are blended; any extra angles of a stay as they
    // are.
    for (size_t i = 0; i < figure.Angles.size() && i < b.Angles.size(); ++i)
        figure.Angles[i] = a.Angles[i] + s * ShortTurn(a.Angles[i], b.Angles[i]);
    const TFloatPoint ra = a.Root();
    const TFloatPoint rb = b.Root();
    const TFloatPoint root{static_cast<float>(Lerp(ra.X, rb.X, s)), static_cast<float>(Lerp(ra.Y, rb.Y, s))};
    // The root is placed after the angles, and bounds are worked out last because both have
    // changed.
    figure.PlaceRoot(types, root);
    figure.CalculateBounds(types);
    return figure;
}

void CheckInsertion(const TProject& project, int frame, int count)
{
    // Both the frame and the one after it must be stored frames, since the in-betweens go between
    // them.
    if (frame < 0 || frame + 1 >= project.FrameCount())
        throw KeltoError(QStringLiteral("frame %1 has no frame after it to make in-betweens to").arg(frame + 1));
    if (count < MinInBetweens || count > MaxInBetweens)
        throw KeltoError(QStringLiteral("the number of in-betweens must be from %1 to %2, not %3")
                             .arg(MinInBetweens)
                             .arg(MaxInBetweens)
                             .arg(count));
    // The subtraction form avoids overflow, as in CheckCanAddFrames.
    if (count > MaxFrameCount - project.FrameCount())
        throw KeltoError(QStringLiteral("you cannot add any more frames"));
}

}  // namespace

double Ease(TEasing easing, double t)
{
    switch (easing) {
    case TEasing::Linear:
        return t;
    case TEasing::In:
        return t * t;
    case TEasing::Out:
        return 1 - (1 - t) * (1 - t);
    case TEasing::InOut:
        // t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the two halves meet at 0.5.
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    // A value outside the enum falls back to linear.
    return t;
}

QString EasingName(TEasing easing)
{
    for (const TEasingEntry& entry : EasingTable)
        if (entry.Easing == easing)
            return QLatin1String(entry.Name);
    // An easing missing from the table is named "linear".
    return QStringLiteral("linear");
}

std::optional<TEasing> EasingNamed(const QString& name)
{
    for (const TEasingEntry& entry : EasingTable)
        if (name == QLatin1String(entry.Name))
            return entry.Easing;
    // Names must match the table exactly; "In" does not match "in".
    return std::nullopt;
}

QStringList EasingNames()
{
    QStringList names;
    for (const TEasingEntry& entry : EasingTable)
        names.append(QLatin1String(entry.Name));
    return names;
}

TFigures InBetweenFrame(const TFigureTypeList& types, const TFigures& a, const TFigures& b, double t,
                        TEasing easing)
{
    const double s = Ease(easing, t);
    // The switch uses the raw t, not the eased s, so the background and unpaired figures change at
    // the middle frame whatever the easing.
    const bool secondHalf = t >= 0.5;
    TFigures frame;
    frame.BackgroundIndex = secondHalf ? b.BackgroundIndex : a.BackgroundIndex;
    frame.Camera = InBetweenCamera(a.Camera, b.Camera, s);
    // Indices past the shorter frame hold unpaired figures, which are taken from one side only.
    const int count = std::max(a.Count(), b.Count());
    frame.Items.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const bool inA = j < a.Count();
        const bool inB = j < b.Count();
        if (inA && inB && Paired(a[j], b[j]))
            frame.Items.push_back(InBetweenFigure(types, a[j], b[j], s));
        else if (!secondHalf && inA)
            frame.Items.push_back(a[j]);
        else if (secondHalf && inB)
            frame.Items.push_back(b[j]);
    }
    return frame;
}

std::vector<TFigures> MakeInBetweens(const TFigureTypeList& types, const TFigures& a, const TFigures& b, int count,
                                     TEasing easing)
{
    ClearUpperVectorState();
    std::vector<TFigures> frames;
    frames.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int k = 1; k <= count; ++k)
        frames.push_back(InBetweenFrame(types, a, b, static_cast<double>(k) / (count + 1), easing));
    return frames;
}

std::vector<TFigures> InBetweensAfter(const TProject& project, int frame, int count, TEasing easing)
{
    CheckInsertion(project, frame, count);
    const size_t key = static_cast<size_t>(frame);
    return MakeInBetweens(project.FigureTypes, project.Frames[key], project.Frames[key + 1], count, easing);
}

void InsertInBetweens(TProject& project, int frame, int count, TEasing easing)
{
    std::vector<TFigures> frames = InBetweensAfter(project, frame, count, easing);
    const size_t at = static_cast<size_t>(frame) + 1;
    // Room first, so that the insertions below move elements without allocating and cannot fail
    // half-way.
    project.Frames.reserve(project.Frames.size() + frames.size());
    project.FrameRepeats.reserve(project.FrameRepeats.size() + frames.size());
    // Moving the built frames in avoids copying their figure lists.
    project.Frames.insert(project.Frames.begin() + static_cast<std::ptrdiff_t>(at),
                          std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
    // Each in-between gets a repeat count of 1, in step with its frame.
    project.FrameRepeats.insert(project.FrameRepeats.begin() + static_cast<std::ptrdiff_t>(at), frames.size(),
                                uint16_t{1});
    // Sound clips stay with their frames; there is no history here to keep the change for.
    const int inserted = static_cast<int>(frames.size());
    // The frame count before insertion is the count now minus the frames inserted. A clip starting
    // at frame + 1 or later shifts by that number: with frame 4 and 3 inserted, a clip at 5 moves
    // to 8.
    ClipsFollowFrames(project, project.FrameCount() - inserted,
                      [&](int start) { return start >= frame + 1 ? start + inserted : start; });
}
