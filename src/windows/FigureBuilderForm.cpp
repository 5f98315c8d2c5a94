/*
 * Builds the stick figure builder window by hand: a menu bar, a raised tool panel, a drawing
 * canvas and a status strip, each placed at fixed pixel positions inside a client area. Menu
 * actions, tool buttons, the thickness arrows and the canvas's mouse handlers all forward to the
 * TFigureBuilder member, most wrapped in Run, and ShowState copies the builder's state (status
 * text, enabled tools, undo captions, cursor) back into the controls. File commands go through the
 * files member, which is built on the same builder, interaction and name form. Resizing the client
 * area resizes the canvas and tells the builder its new area size.
 */
#include "windows/FigureBuilderForm.h"

#include "builder/BuilderDrawing.h"
#include "editor/Interaction.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <functional>

// The drawing area: paints the builder's scene and passes the mouse on. The pointer is tracked
// without a button held, so the previews of add and duplicate mode follow it.
class TBuilderCanvas : public QWidget {
public:
    TBuilderCanvas(TFigureBuilder& builder, QWidget* parent) : QWidget(parent), builder(builder)
    {
        // Mouse tracking delivers move events with no button held, so OnMouseMove also runs while
        // the pointer just hovers.
        setMouseTracking(true);
        // With WA_OpaquePaintEvent Qt does not clear the background before paintEvent, so anything
        // PaintBuilderScene leaves unpainted keeps its old pixels.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // All three must be set before the first mouse event: the handlers call them unchecked, and
    // calling an empty std::function throws std::bad_function_call.
    std::function<void(QPoint)> OnMouseDown;
    std::function<void(QPoint)> OnMouseMove;
    std::function<void(QPoint)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PaintBuilderScene(painter, builder);
    }
    // position() is in the canvas's own coordinates; toPoint rounds it to whole pixels.
    void mousePressEvent(QMouseEvent* event) override { OnMouseDown(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* event) override { OnMouseMove(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* event) override { OnMouseUp(event->position().toPoint()); }

private:
    TFigureBuilder& builder;
};

// Up and down arrows holding a position from Min to Max in steps of 1. Each press moves the
// position (as far as the range allows) and then reports it.
class TUpDown : public QWidget {
public:
    static constexpr int Min = TFigureBuilder::MinThickness;
    static constexpr int Max = TFigureBuilder::MaxThickness;

    explicit TUpDown(QWidget* parent) : QWidget(parent)
    {
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        // The two 31x15 arrows, with a 1-pixel gap at y 15, fill the 31x31 square that CreateTools
        // gives the whole control.
        up->setGeometry(0, 0, 31, 15);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        down->setGeometry(0, 16, 31, 15);
        connect(up, &QToolButton::clicked, this, [this] { Step(1); });
        connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    }

    // Must be set before either arrow is clicked, since Step calls it unchecked.
    std::function<void(int)> OnClick;
    int Position() const { return position; }
    // Clamping keeps the position inside Min to Max; for example SetPosition(Max + 3) stores Max.
    // It never calls OnClick.
    void SetPosition(int value) { position = std::clamp(value, Min, Max); }
    QToolButton* UpButton() const { return up; }
    QToolButton* DownButton() const { return down; }

private:
    void Step(int delta)
    {
        // At either end the position does not move but OnClick still reports it, so pressing up at
        // Max reports Max again.
        SetPosition(position + delta);
        OnClick(position);
    }

    QToolButton* up;
    QToolButton* down;
    // This start value lasts only until the first ShowState sets the builder's own thickness.
    int position = 5;
};

namespace {

// The client area tells the window when its size changes, after the menu bar has taken its room.
class TClientArea : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The check skips resize events that arrive before OnResize is assigned.
        if (OnResize)
            OnResize();
    }
};

enum class TToolIcon { Line, Circle, ChangeKind, Duplicate, ChangeStatic, Delete };

// The tool pictures, drawn here so that they match the figures the builder draws.
QIcon ToolIcon(TToolIcon kind)
{
    // Each icon is drawn on a transparent 24x24 pixmap, the same size ToolButton sets as icon
    // size, so it shows without scaling.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen figurePen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // A 5-pixel pen with round caps turns drawPoint into a coloured dot; the line and circle icons
    // use an orange and a red one.
    const auto handle = [&p](QPointF at, const QColor& color) {
        p.setPen(QPen(color, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(at);
    };
    p.setPen(figurePen);
    // The white brush fills the inside of the circle icon and the small circle of the change-kind
    // icon.
    p.setBrush(Qt::white);
    switch (kind) {
    case TToolIcon::Line:
        p.drawLine(QPointF(5, 19), QPointF(19, 5));
        handle(QPointF(5, 19), QColor(255, 136, 0));
        handle(QPointF(19, 5), Qt::red);
        break;
    case TToolIcon::Circle:
        p.drawEllipse(QRectF(4, 4, 16, 16));
        handle(QPointF(12, 20), QColor(255, 136, 0));
        handle(QPointF(12, 4), Qt::red);
        break;
    case TToolIcon::ChangeKind:
        p.drawLine(QPointF(3, 20), QPointF(10, 13));
        p.drawEllipse(QRectF(12, 3, 9, 9));
        p.setPen(QPen(Qt::darkGray, 1.5));
        p.drawLine(QPointF(8, 6), QPointF(13, 17));
        break;
    case TToolIcon::Duplicate:
        p.setPen(QPen(Qt::gray, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 17), QPointF(14, 5));
        p.setPen(figurePen);
        p.drawLine(QPointF(10, 20), QPointF(20, 8));
        break;
    case TToolIcon::ChangeStatic:
        p.setPen(QPen(Qt::gray, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 20), QPointF(5, 4));
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 20), QPointF(19, 4));
        p.setPen(QPen(Qt::darkGray, 1.5));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        break;
    case TToolIcon::Delete:
        p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

TFigureBuilderForm::TFigureBuilderForm(TInteraction& ui, QWidget* parent)
    : QMainWindow(parent), ui(ui), files(builder, ui, nameForm)
{
    setWindowTitle(QStringLiteral("Stick Figure Builder"));
    // The tools must exist before SetToolTips, which sets tips on upDown1 and label1; OnResize is
    // assigned only after the client area holds the canvas that FormResize moves.
    CreateMenus();
    auto* client = new TClientArea(this);
    setCentralWidget(client);
    CreateTools(client);
    SetToolTips();
    client->OnResize = [this] { FormResize(); };

    // The height adds the menu bar's hint so that the client area below it gets the initial client
    // size.
    resize(InitialClientWidth, InitialClientHeight + menuBar()->sizeHint().height());
    // The window is centred on the primary screen's work area; with no primary screen it stays
    // where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The builder starts from the drawing area's size at creation (FormCreate).
    builder.SetAreaSize(image1->width(), image1->height());
    builder.Initialize();
    // The first ShowState fills the status label, tools and undo captions from the freshly
    // initialised builder.
    ShowState();
}

TFigureBuilderForm::~TFigureBuilderForm() = default;

void TFigureBuilderForm::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    new1 = file->addAction(QStringLiteral("&New"));
    new1->setShortcut(QKeySequence::New);
    file->addSeparator();
    open1 = file->addAction(QStringLiteral("&Open"));
    open1->setShortcut(QKeySequence::Open);
    save1 = file->addAction(QStringLiteral("&Save"));
    save1->setShortcut(QKeySequence::Save);
    saveAs1 = file->addAction(QStringLiteral("Save &As"));
    saveAs1->setShortcut(QKeySequence::SaveAs);
    addToAnimation1 = file->addAction(QStringLiteral("Add &To Animation"));
    file->addSeparator();
    exit1 = file->addAction(QStringLiteral("&Close"));
    exit1->setShortcut(QKeySequence::Close);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    undo1 = options->addAction(QStringLiteral("Undo"));
    undo1->setShortcut(QKeySequence::Undo);
    redo1 = options->addAction(QStringLiteral("Redo"));
    // Redo gets two key sequences, Ctrl+Shift+Z and Ctrl+Y, and withKeys later lists both in its
    // tooltip.
    redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    editMode1 = options->addAction(QStringLiteral("&Edit Mode"));
    editMode1->setCheckable(true);
    options->addSeparator();
    closeFill1 = options->addAction(QStringLiteral("Close Fill"));
    // Return and keypad Enter both close the fill.
    closeFill1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    cancelFill1 = options->addAction(QStringLiteral("Cancel Fill"));
    cancelFill1->setShortcut(QKeySequence(Qt::Key_Escape));
    nextFill1 = options->addAction(QStringLiteral("Select Next Fill"));

    // Each builder or file command is handed to Run as a lambda; only Edit Mode calls the builder
    // directly.
    connect(new1, &QAction::triggered, this, [this] { Run([this] { files.New(); }); });
    connect(open1, &QAction::triggered, this, [this] { Run([this] { files.Open(); }); });
    connect(save1, &QAction::triggered, this, [this] { Run([this] { files.Save(); }); });
    connect(saveAs1, &QAction::triggered, this, [this] { Run([this] { files.SaveAs(); }); });
    connect(addToAnimation1, &QAction::triggered, this, [this] { AddToAnimation1Click(); });
    // Close hides the window without destroying it, so the builder keeps its figure for the next
    // ShowBuilder.
    connect(exit1, &QAction::triggered, this, [this] { hide(); });
    connect(undo1, &QAction::triggered, this, [this] { Run([this] { builder.Undo(); }); });
    connect(redo1, &QAction::triggered, this, [this] { Run([this] { builder.Redo(); }); });
    // toggled fires for clicks and for setChecked calls that change the state, so the builder
    // follows either.
    connect(editMode1, &QAction::toggled, this, [this](bool on) { builder.SetEditMode(on); });
    connect(closeFill1, &QAction::triggered, this, [this] { Run([this] { builder.CloseFill(); }); });
    connect(cancelFill1, &QAction::triggered, this, [this] { Run([this] { builder.CancelFill(); }); });
    connect(nextFill1, &QAction::triggered, this, [this] { Run([this] { builder.SelectNextFill(); }); });
}

// Every button and menu item says what it does and, where it has one, its keys. The hints of
// the design stay as they are; the menus show their items' tips too.
void TFigureBuilderForm::SetToolTips()
{
    // withKeys lists the action's shortcuts in the platform's notation, for example "undo the last
    // change (Ctrl+Z)" where Undo is Ctrl+Z; an action without keys keeps the plain text.
    const auto withKeys = [](const QString& text, const QAction* action) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        return keys.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, keys.join(QStringLiteral(", ")));
    };
    new1->setToolTip(withKeys(QStringLiteral("start a new figure type"), new1));
    open1->setToolTip(withKeys(QStringLiteral("open a figure type file"), open1));
    save1->setToolTip(withKeys(QStringLiteral("save the figure type"), save1));
    saveAs1->setToolTip(withKeys(QStringLiteral("save the figure type under a new name"), saveAs1));
    addToAnimation1->setToolTip(
        withKeys(QStringLiteral("add the figure type to the animation as a new type, with a figure of it"),
                 addToAnimation1));
    exit1->setToolTip(withKeys(QStringLiteral("close the figure builder"), exit1));
    undo1->setToolTip(withKeys(QStringLiteral("undo the last change"), undo1));
    redo1->setToolTip(withKeys(QStringLiteral("redo the change undone last"), redo1));
    editMode1->setToolTip(withKeys(
        QStringLiteral("when checked, dragging a handle changes the segment's length; otherwise it turns the segment"),
        editMode1));
    closeFill1->setToolTip(withKeys(QStringLiteral("close the fill being picked"), closeFill1));
    cancelFill1->setToolTip(withKeys(QStringLiteral("stop picking the fill, without it"), cancelFill1));
    // Select Next Fill has no shortcut, so its tip is set without withKeys.
    nextFill1->setToolTip(QStringLiteral("select the fills one after the other, also those too thin to click"));
    // A QMenu shows its actions' tooltips only with this switched on.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        menu->setToolTipsVisible(true);

    upDown1->UpButton()->setToolTip(QStringLiteral("make the selected segment thicker"));
    upDown1->DownButton()->setToolTip(QStringLiteral("make the selected segment thinner"));
    label1->setToolTip(QStringLiteral("the selected segment, or what the builder waits for"));
}

QToolButton* TFigureBuilderForm::ToolButton(QWidget* parent, int top, const QIcon& icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    // Every tool sits at x 9 in a 31x31 square; only top differs from row to row.
    button->setGeometry(9, top, 31, 31);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    // Auto-raise draws the button flat until the pointer is over it.
    button->setAutoRaise(true);
    return button;
}

void TFigureBuilderForm::CreateTools(QWidget* client)
{
    panel1 = new QFrame(client);
    // The panel ends 7 pixels before AreaLeft, leaving a gap between the tools and the canvas.
    panel1->setGeometry(0, 0, AreaLeft - 7, 305);
    panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    lineButton = ToolButton(panel1, 8, ToolIcon(TToolIcon::Line), QStringLiteral("add line"));
    circleButton = ToolButton(panel1, 48, ToolIcon(TToolIcon::Circle), QStringLiteral("add circle"));
    changeKindButton = ToolButton(panel1, 104, ToolIcon(TToolIcon::ChangeKind), QStringLiteral("toggle segment kind"));
    upDown1 = new TUpDown(panel1);
    upDown1->setGeometry(9, 144, 31, 31);
    upDown1->setToolTip(QStringLiteral("change segment thickness"));
    duplicateButton = ToolButton(panel1, 184, ToolIcon(TToolIcon::Duplicate), QStringLiteral("duplicate segment"));
    changeStaticButton =
        ToolButton(panel1, 224, ToolIcon(TToolIcon::ChangeStatic), QStringLiteral("static / dynamic segment"));
    deleteButton = ToolButton(panel1, 264, ToolIcon(TToolIcon::Delete), QStringLiteral("delete segment"));
    CreateStyleTools();

    image1 = new TBuilderCanvas(builder, client);
    // 321 by 305 is the canvas's design size until FormResize fits it to the client area.
    image1->setGeometry(AreaLeft, 0, 321, 305);
    image1->OnMouseDown = [this](QPoint p) { Image1MouseDown(p); };
    image1->OnMouseMove = [this](QPoint p) { Image1MouseMove(p); };
    image1->OnMouseUp = [this](QPoint p) { Image1MouseUp(p); };

    panel2 = new QFrame(client);
    // The status strip starts at y 312, 7 pixels below the 305-pixel canvas; FormResize later pins
    // it to the bottom 25 pixels of the client area.
    panel2->setGeometry(0, 312, 105, 25);
    panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label1 = new QLabel(panel2);
    // The label gets no fixed size; ShowState's adjustSize fits it to each new text.
    label1->move(8, 6);

    connect(lineButton, &QToolButton::clicked, this, [this] { StartAddingSegment(skLine); });
    connect(circleButton, &QToolButton::clicked, this, [this] { StartAddingSegment(skCircle); });
    connect(changeKindButton, &QToolButton::clicked, this, [this] { Run([this] { builder.ChangeKind(); }); });
    connect(changeStaticButton, &QToolButton::clicked, this, [this] { Run([this] { builder.ChangeStatic(); }); });
    connect(deleteButton, &QToolButton::clicked, this, [this] { Run([this] { builder.DeleteSelectedSegment(); }); });
    connect(duplicateButton, &QToolButton::clicked, this, [this] { DuplicateButtonClick(); });
    // The thickness sent to the builder is the arrows' clamped position, so it stays within
    // MinThickness to MaxThickness.
    upDown1->OnClick = [this](int position) { Run([this, position] { builder.SetThickness(position); }); };
}

QWidget* TFigureBuilderForm::DrawingArea() const { return image1; }
QToolButton* TFigureBuilderForm::ThicknessUpButton() const { return upDown1->UpButton(); }
QToolButton* TFigureBuilderForm::ThicknessDownButton() const { return upDown1->DownButton(); }

void TFigureBuilderForm::SetHost(TBuilderHost* host) { files.SetHost(host); }

void TFigureBuilderForm::ShowState()
{
    label1->setText(builder.StatusText());
    label1->adjustSize();
    // SetPosition does not call OnClick, so showing the builder's thickness sends nothing back to
    // the builder.
    upDown1->SetPosition(builder.ThicknessPosition());
    // The five segment tools are enabled and disabled together; ShowState leaves the line and
    // circle buttons as they are.
    const bool tools = builder.SegmentToolsEnabled();
    for (QWidget* tool : {static_cast<QWidget*>(changeKindButton), static_cast<QWidget*>(deleteButton),
                          static_cast<QWidget*>(duplicateButton), static_cast<QWidget*>(upDown1),
                          static_cast<QWidget*>(changeStaticButton)})
        tool->setEnabled(tools);
    undo1->setEnabled(builder.UndoEnabled());
    // The builder's captions replace the plain "Undo" and "Redo" texts set in CreateMenus.
    undo1->setText(builder.UndoCaption());
    redo1->setEnabled(builder.RedoEnabled());
    redo1->setText(builder.RedoCaption());
    ShowStyleState();
    // The cursor follows the builder on every ShowState, and update repaints the canvas with the
    // new state.
    image1->setCursor(builder.CrossCursor() ? Qt::CrossCursor : Qt::ArrowCursor);
    image1->update();
}

void TFigureBuilderForm::FormResize()
{
    QWidget* client = centralWidget();
    // The canvas takes the width right of AreaLeft and the height minus 32 pixels, which are the
    // 25-pixel status strip and a 7-pixel gap; a 400 by 300 client gives a canvas of 400 -
    // AreaLeft by 268. Both sizes are at least 1, so the builder never gets a zero or negative
    // area.
    const int width = std::max(client->width() - AreaLeft, 1);
    const int height = std::max(client->height() - 32, 1);
    image1->setGeometry(AreaLeft, 0, width, height);
    panel2->setGeometry(0, client->height() - 25, client->width(), 25);
    // The builder gets the same size the canvas now has, so its drawing matches the widget.
    builder.SetAreaSize(width, height);
    image1->update();
}

// Canvas pixels are passed to the builder as TPoint unchanged, so the builder works in canvas
// coordinates.
void TFigureBuilderForm::Image1MouseDown(QPoint p) { Run([this, p] { builder.MouseDown(TPoint{p.x(), p.y()}); }); }
void TFigureBuilderForm::Image1MouseMove(QPoint p) { Run([this, p] { builder.MouseMove(TPoint{p.x(), p.y()}); }); }
void TFigureBuilderForm::Image1MouseUp(QPoint p) { Run([this, p] { builder.MouseUp(TPoint{p.x(), p.y()}); }); }

void TFigureBuilderForm::StartAddingSegment(TSegmentKind kind)
{
    // A false result shows the too-many-segments message; the state is shown either way.
    if (!builder.StartAddingSegment(kind))
        ui.ShowMessage(TFigureBuilder::TooManySegmentsMessage());
    ShowState();
}

void TFigureBuilderForm::DuplicateButtonClick()
{
    if (!builder.StartDuplicating()) {
        ui.ShowMessage(TFigureBuilder::TooManySegmentsMessage());
        return;
    }
    ShowState();
    // The pointer jumps to the point the builder gives for the duplicate, given in canvas
    // coordinates, so the preview that follows the mouse starts there.
    SetMousePos(builder.DuplicatePointer());
}

// Moves the mouse pointer onto a point of the drawing area.
void TFigureBuilderForm::SetMousePos(TPoint areaPoint)
{
    // mapToGlobal turns canvas coordinates into the screen coordinates QCursor::setPos expects.
    QCursor::setPos(image1->mapToGlobal(QPoint(areaPoint.X, areaPoint.Y)));
}

void TFigureBuilderForm::AddToAnimation1Click()
{
    const bool added = files.AddToAnimation();
    ShowState();
    // The builder hides only when AddToAnimation returns true; otherwise it stays open with its
    // state refreshed.
    if (added)
        hide();
}

void TFigureBuilderForm::EditFigureType(const TFigureType& type)
{
    builder.AdoptType(type, QString());
    builder.SetFigureFileName(QString());  // "Add To Animation" asks for a new name
    // ShowState comes before ShowBuilder, so the window appears with the adopted type already
    // shown.
    ShowState();
    ShowBuilder();
}

void TFigureBuilderForm::ShowBuilder()
{
    show();
    // raise and activateWindow bring a builder that is already open to the front and give it
    // focus, not only show a hidden one.
    raise();
    activateWindow();
}
