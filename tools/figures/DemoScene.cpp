#include "DemoScene.h"

#include "FigureLibrary.h"

#include "figure/FigureTypeList.h"
#include "project/Project.h"

namespace {

struct TPlacement {
    QString type;  // a library file name, or empty for the built-in Stickman
    TFloatPoint root;
    TColor color;  // $00BBGGRR
};

// Back to front; the ground line is at y = 405 of the 505 x 425 canvas.
const TPlacement Scene[] = {
    {QStringLiteral("tree.stk"), {450, 405}, 0x2E7D1B},
    {QStringLiteral("bird.stk"), {390, 373}, 0xC06515},
    {QStringLiteral("ball.stk"), {55, 381}, 0x2F2FD3},
    {QStringLiteral("dog.stk"), {268, 361}, 0x2B5A8B},
    {QStringLiteral("woman.stk"), {200, 313}, 0x9A1B6A},
    {QString(), {118, 313}, 0x000000},
};

int LibraryType(TProject& project, const QString& fileName)
{
    const QString name = fileName.section(QLatin1Char('.'), 0, 0);
    const int existing = project.FigureTypes.FindUserType(name);
    if (existing >= 0)
        return existing;
    for (const TLibraryFigure& figure : FigureLibrary())
        if (figure.FileName == fileName) {
            auto type = std::make_unique<TFigureType>();
            figure.Build(*type);
            return project.FigureTypes.Add(std::move(type), name);
        }
    return -1;
}

}  // namespace

std::unique_ptr<TProject> DemoScene()
{
    auto project = std::make_unique<TProject>();
    TFigures frame;
    for (const TPlacement& p : Scene) {
        const int slot = p.type.isEmpty() ? TFigureTypeList::StickmanSlot : LibraryType(*project, p.type);
        TFigure figure = project->NewFigure(static_cast<uint8_t>(slot));
        const TFloatPoint centre = figure.Root();
        figure.MoveBy(FloatPoint(p.root.X - centre.X, p.root.Y - centre.Y));
        figure.Color = p.color;
        frame.Items.push_back(figure);
    }
    project->AppendFrame(frame, 1);
    return project;
}
