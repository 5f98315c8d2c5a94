// The builder window's style tools: the second tool column and the fill keys.
#include "windows/FigureBuilderForm.h"

#include "editor/Interaction.h"
#include "figure/FigureDrawing.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Positions inside panel1: the style buttons sit at x 55, and the opacity boxes start at x 49 and
// are 44 wide, so each box reaches x 93.
constexpr int StyleColumnLeft = 55;
constexpr int OpacityBoxLeft = 49;
constexpr int OpacityBoxWidth = 44;

// One value per style button that CreateStyleTools builds; it picks the picture StyleIcon draws.
enum class TStyleIcon { SegmentColor, CircleInside, NewFill, FillColor, DeleteFill };

// The style tools' pictures, in the manner of the segment tools beside them.
QIcon StyleIcon(TStyleIcon kind)
{
    // Every picture is drawn on a transparent 24 x 24 pixmap, so only its strokes and fills show
    // on the button.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The shared triangle, with corners (4,20), (12,4) and (20,20), serves the three fill
    // pictures; closeSubpath makes the outline join back at the first corner.
    QPainterPath triangle;
    triangle.addPolygon(QPolygonF({QPointF(4, 20), QPointF(12, 4), QPointF(20, 20)}));
    triangle.closeSubpath();
    switch (kind) {
    case TStyleIcon::SegmentColor:
        // A line from bottom left to top right, red on its lower half and blue on its upper half.
        p.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 20), QPointF(12, 12));
        p.setPen(QPen(QColor(0, 90, 220), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(20, 4));
        break;
    case TStyleIcon::CircleInside:
        p.setPen(outline);
        p.setBrush(QColor(240, 190, 60));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        break;
    case TStyleIcon::NewFill:
        p.setPen(QPen(QColor(0, 90, 220), 1.5, Qt::DashLine));
        p.setBrush(QColor(120, 200, 120));
        p.drawPath(triangle);
        break;
    case TStyleIcon::FillColor:
        p.setPen(outline);
        p.setBrush(QColor(240, 190, 60));
        p.drawPath(triangle);
        // A blue dot without an outline, laid over the triangle's lower right corner.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 90, 220));
        p.drawEllipse(QRectF(14, 14, 8, 8));
        break;
    case TStyleIcon::DeleteFill:
        p.setPen(outline);
        p.setBrush(QColor(200, 200, 200));
        p.drawPath(triangle);
        // A red cross over the triangle's lower right corner.
        p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13, 13), QPointF(21, 21));
        p.drawLine(QPointF(21, 13), QPointF(13, 21));
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

// Builds an opacity spin box on panel1 at height `top`, ranging from 0 to
// TSegmentStyle::MaxOpacity in steps of 10 and starting at the maximum; the caller connects its
// valueChanged.
QSpinBox* TFigureBuilderForm::OpacityBox(int top, const QString& hint)
{
    auto* box = new QSpinBox(panel1);
    box->setGeometry(OpacityBoxLeft, top, OpacityBoxWidth, 31);
    box->setRange(0, TSegmentStyle::MaxOpacity);
    box->setSingleStep(10);
    box->setValue(TSegmentStyle::MaxOpacity);
    // One change, one undo step: a typed value counts once it is confirmed.
    box->setKeyboardTracking(false);
    box->setToolTip(hint);
    return box;
}

void TFigureBuilderForm::CreateStyleTools()
{
    const auto tool = [this](int top, TStyleIcon icon, const QString& hint) {
        // ToolButton builds the button at `top`; the move puts it into the second column at x 55
        // and keeps its top.
        QToolButton* button = ToolButton(panel1, top, StyleIcon(icon), hint);
        button->move(StyleColumnLeft, top);
        return button;
    };
    segmentColorButton = tool(8, TStyleIcon::SegmentColor,
                              QStringLiteral("segment colour (the arrow: back to the figure's colour)"));
    // With MenuButtonPopup, a click on the button's main part emits clicked, which opens the
    // colour dialog, and the arrow opens the menu.
    segmentColorButton->setPopupMode(QToolButton::MenuButtonPopup);
    segmentColorButton->setIconSize(QSize(16, 16));
    auto* colorMenu = new QMenu(segmentColorButton);
    QAction* ownColor = colorMenu->addAction(QStringLiteral("Own Colour..."));
    figureColor1 = colorMenu->addAction(QStringLiteral("Figure's Colour"));
    segmentColorButton->setMenu(colorMenu);
    // The main part and "Own Colour..." share one handler, so both open the same dialog.
    connect(segmentColorButton, &QToolButton::clicked, this, [this] { SegmentColorButtonClick(); });
    connect(ownColor, &QAction::triggered, this, [this] { SegmentColorButtonClick(); });
    // Passing no colour clears the segment's own colour; SegmentColorButtonClick treats a style
    // without HasColor as having the figure's colour.
    connect(figureColor1, &QAction::triggered, this,
            [this] { Run([this] { builder.SetSegmentColor(std::nullopt); }); });

    segmentOpacity = OpacityBox(48, QStringLiteral("segment opacity in percent"));
    // ShowStyleState blocks this signal while it writes the box, so showing the state adds no
    // opacity change.
    connect(segmentOpacity, &QSpinBox::valueChanged, this,
            [this](int value) { Run([this, value] { builder.SetSegmentOpacity(value); }); });

    circleInsideButton = tool(104, TStyleIcon::CircleInside, QStringLiteral("inside of the circle"));
    // InstantPopup: any click opens the menu, and the button has no action of its own.
    circleInsideButton->setPopupMode(QToolButton::InstantPopup);
    auto* insideMenu = new QMenu(circleInsideButton);
    // The group keeps the four checkable items exclusive, and it holds them in insertion order,
    // which CircleInsideAction indexes into.
    insideGroup = new QActionGroup(insideMenu);
    // This table must follow TCircleInside's numbering, because CircleInsideAction uses the enum's
    // integer value as an index into the group's actions.
    const std::pair<TCircleInside, const char*> insides[] = {
        {TCircleInside::White, "White"},
        {TCircleInside::Empty, "Empty"},
        {TCircleInside::Own, "In The Segment's Colour"},
        {TCircleInside::Other, "In Another Colour..."},
    };
    for (const auto& [inside, caption] : insides) {
        QAction* action = insideMenu->addAction(QString::fromLatin1(caption));
        action->setCheckable(true);
        insideGroup->addAction(action);
        // The structured binding is copied in by an init-capture, because C++17 cannot capture
        // structured bindings by name.
        connect(action, &QAction::triggered, this, [this, inside = inside] { CircleInsideClick(inside); });
    }
    circleInsideButton->setMenu(insideMenu);

    newFillButton = tool(144, TStyleIcon::NewFill,
                         QStringLiteral("new fill: click its handles in order, then the first one again or Enter"));
    fillColorButton = tool(184, TStyleIcon::FillColor, QStringLiteral("fill colour"));
    fillOpacity = OpacityBox(224, QStringLiteral("fill opacity in percent"));
    deleteFillButton = tool(264, TStyleIcon::DeleteFill, QStringLiteral("delete fill"));
    connect(newFillButton, &QToolButton::clicked, this, [this] { NewFillButtonClick(); });
    connect(fillColorButton, &QToolButton::clicked, this, [this] { FillColorButtonClick(); });
    connect(fillOpacity, &QSpinBox::valueChanged, this,
            [this](int value) { Run([this, value] { builder.SetFillOpacity(value); }); });
    // Deletes at once, with no question; the ShowState in Run then disables the fill tools, since
    // no fill is selected any more.
    connect(deleteFillButton, &QToolButton::clicked, this, [this] { Run([this] { builder.DeleteSelectedFill(); }); });
}

QAction* TFigureBuilderForm::CircleInsideAction(TCircleInside inside) const
{
    // QList::value returns nullptr for an index outside the list instead of failing.
    return insideGroup->actions().value(static_cast<int>(inside));
}

void TFigureBuilderForm::SegmentColorButtonClick()
{
    // The dialog starts at the segment's own colour if it has one, otherwise at the figure's
    // colour.
    const TSegmentStyle& style = builder.WorkType().Styles.Of(builder.SelectedSegment());
    const std::optional<TColor> color = ui.ChooseColor(style.HasColor ? style.Color : builder.WorkFigure().Color);
    // A cancelled dialog changes nothing, but the state is still shown.
    if (color)
        builder.SetSegmentColor(*color);
    ShowState();
}

void TFigureBuilderForm::CircleInsideClick(TCircleInside inside)
{
    // Only "Other" asks for a colour, starting from the style's current InsideColor; cancelling
    // that dialog leaves the inside kind as it was.
    if (inside == TCircleInside::Other) {
        const TSegmentStyle& style = builder.WorkType().Styles.Of(builder.SelectedSegment());
        const std::optional<TColor> color = ui.ChooseColor(style.InsideColor);
        if (color)
            builder.SetCircleInside(inside, *color);
    } else {
        builder.SetCircleInside(inside);
    }
    ShowState();
}

void TFigureBuilderForm::NewFillButtonClick()
{
    // The dialog starts at builder.NewFillColor(); a chosen colour starts handle picking, which
    // ShowStyleState reports through PickingFill.
    const std::optional<TColor> color = ui.ChooseColor(builder.NewFillColor());
    if (color)
        builder.StartNewFill(*color);
    ShowState();
}

void TFigureBuilderForm::FillColorButtonClick()
{
    const int fill = builder.SelectedFill();
    // With no fill selected, it returns without showing the state; ShowStyleState keeps this
    // button disabled in that case.
    if (fill < 0)
        return;
    const std::optional<TColor> color = ui.ChooseColor(builder.WorkType().Styles.Fills[size_t(fill)].Color);
    if (color)
        builder.SetFillColor(*color);
    ShowState();
}

// The style tools follow the selection: the segment's while the segment tools are usable, the
// inside only for a circle, the fill's only while a fill is selected.
void TFigureBuilderForm::ShowStyleState()
{
    const bool tools = builder.SegmentToolsEnabled();
    const int segment = builder.SelectedSegment();
    // The style is looked up for the selected segment even while the segment tools are disabled.
    const TSegmentStyle& style = builder.WorkType().Styles.Of(segment);
    segmentColorButton->setEnabled(tools);
    segmentOpacity->setEnabled(tools);
    // Because && short-circuits, Segments is indexed only when the tools are usable.
    circleInsideButton->setEnabled(tools &&
                                   builder.WorkType().Segments[static_cast<size_t>(segment)].Kind == skCircle);
    // Checking one item unchecks the others in the exclusive group; setChecked emits no triggered,
    // so CircleInsideClick is not called.
    CircleInsideAction(style.Inside)->setChecked(true);
    {
        // The blocker silences valueChanged until the closing brace, so writing the shown value
        // does not call SetSegmentOpacity and record a change.
        const QSignalBlocker quiet(segmentOpacity);
        segmentOpacity->setValue(style.Opacity);
    }

    const int fill = builder.SelectedFill();
    const bool fillTools = tools && fill >= 0;
    fillColorButton->setEnabled(fillTools);
    fillOpacity->setEnabled(fillTools);
    deleteFillButton->setEnabled(fillTools);
    {
        const QSignalBlocker quiet(fillOpacity);
        // With no fill selected, the disabled box shows the maximum opacity.
        fillOpacity->setValue(fill >= 0 ? builder.WorkType().Styles.Fills[size_t(fill)].Opacity
                                        : int(TSegmentStyle::MaxOpacity));
    }
    // Close Fill and Cancel Fill are usable only while handles are being picked, whereas Next Fill
    // is usable whenever the type has any fill, even with none selected.
    closeFill1->setEnabled(builder.PickingFill());
    cancelFill1->setEnabled(builder.PickingFill());
    nextFill1->setEnabled(!builder.WorkType().Styles.Fills.empty());
}
