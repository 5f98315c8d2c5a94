#pragma once

#include "builder/BuilderFileCommands.h"
#include "builder/FigureBuilder.h"
#include "builder/NameForm.h"

#include <QMainWindow>

class QAction;
class QFrame;
class QActionGroup;
class QLabel;
class QSpinBox;
class QToolButton;
class TBuilderCanvas;
class TBuilderHost;
class TInteraction;
class TUpDown;

// The "Stick Figure Builder" window: a tool column, beside it a column of style tools (segment
// colour, opacity and circle inside; new fill, fill colour, fill opacity and delete fill), the
// drawing area and a status line, with the menus "File" and "Options". It wires the controls to the builder's editing state
// (TFigureBuilder) and file commands (TBuilderFileCommands) and shows what they report.
// Created once and only ever shown and hidden.
class TFigureBuilderForm : public QMainWindow {
public:
    // Client area at creation: drawing area 321 x 305 beside the two tool columns, with the
    // status line below.
    static constexpr int AreaLeft = 104;
    static constexpr int InitialClientWidth = AreaLeft + 321;
    static constexpr int InitialClientHeight = 337;

    explicit TFigureBuilderForm(TInteraction& ui, QWidget* parent = nullptr);
    ~TFigureBuilderForm() override;

    // The animation editor this builder hands its types to.
    void SetHost(TBuilderHost* host);

    // The main window's "Edit": the builder takes a copy of `type` and is shown.
    void EditFigureType(const TFigureType& type);
    // The main window's "Create Figure Type": the builder is shown with whatever it holds.
    void ShowBuilder();

    TFigureBuilder& Builder() { return builder; }
    TNameForm& NameForm() { return nameForm; }

    // Controls, for the tests and the main window.
    QWidget* DrawingArea() const;
    QLabel* StatusLabel() const { return label1; }
    QToolButton* LineButton() const { return lineButton; }
    QToolButton* CircleButton() const { return circleButton; }
    QToolButton* ChangeKindButton() const { return changeKindButton; }
    QToolButton* DuplicateButton() const { return duplicateButton; }
    QToolButton* ChangeStaticButton() const { return changeStaticButton; }
    QToolButton* DeleteButton() const { return deleteButton; }
    QToolButton* ThicknessUpButton() const;
    QToolButton* ThicknessDownButton() const;
    QToolButton* SegmentColorButton() const { return segmentColorButton; }
    QAction* FigureColorAction() const { return figureColor1; }
    QSpinBox* SegmentOpacityBox() const { return segmentOpacity; }
    QToolButton* CircleInsideButton() const { return circleInsideButton; }
    // The circle inside menu's items, in TCircleInside order.
    QAction* CircleInsideAction(TCircleInside inside) const;
    QToolButton* NewFillButton() const { return newFillButton; }
    QToolButton* FillColorButton() const { return fillColorButton; }
    QSpinBox* FillOpacityBox() const { return fillOpacity; }
    QToolButton* DeleteFillButton() const { return deleteFillButton; }
    QAction* CloseFillAction() const { return closeFill1; }
    QAction* CancelFillAction() const { return cancelFill1; }
    QAction* NextFillAction() const { return nextFill1; }
    QAction* NewAction() const { return new1; }
    QAction* OpenAction() const { return open1; }
    QAction* SaveAction() const { return save1; }
    QAction* SaveAsAction() const { return saveAs1; }
    QAction* AddToAnimationAction() const { return addToAnimation1; }
    QAction* CloseAction() const { return exit1; }
    QAction* UndoAction() const { return undo1; }
    QAction* RedoAction() const { return redo1; }
    QAction* EditModeAction() const { return editMode1; }

    // Brings every control in line with the builder's state and repaints the drawing area.
    void ShowState();

private:
    TFigureBuilder builder;
    TInteraction& ui;
    TNameForm nameForm;
    TBuilderFileCommands files;

    QFrame* panel1 = nullptr;
    QFrame* panel2 = nullptr;
    TBuilderCanvas* image1 = nullptr;
    QLabel* label1 = nullptr;
    QToolButton* lineButton = nullptr;
    QToolButton* circleButton = nullptr;
    QToolButton* changeKindButton = nullptr;
    TUpDown* upDown1 = nullptr;
    QToolButton* duplicateButton = nullptr;
    QToolButton* changeStaticButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* segmentColorButton = nullptr;
    QAction* figureColor1 = nullptr;
    QSpinBox* segmentOpacity = nullptr;
    QToolButton* circleInsideButton = nullptr;
    QActionGroup* insideGroup = nullptr;
    QToolButton* newFillButton = nullptr;
    QToolButton* fillColorButton = nullptr;
    QSpinBox* fillOpacity = nullptr;
    QToolButton* deleteFillButton = nullptr;
    QAction* new1 = nullptr;
    QAction* open1 = nullptr;
    QAction* save1 = nullptr;
    QAction* saveAs1 = nullptr;
    QAction* addToAnimation1 = nullptr;
    QAction* exit1 = nullptr;
    QAction* undo1 = nullptr;
    QAction* redo1 = nullptr;
    QAction* editMode1 = nullptr;
    QAction* closeFill1 = nullptr;
    QAction* cancelFill1 = nullptr;
    QAction* nextFill1 = nullptr;

    void CreateMenus();
    void CreateTools(QWidget* client);
    void CreateStyleTools();
    QSpinBox* OpacityBox(int top, const QString& hint);
    void ShowStyleState();
    void SetToolTips();
    QToolButton* ToolButton(QWidget* parent, int top, const QIcon& icon, const QString& hint);

    void FormResize();
    void Image1MouseDown(QPoint p);
    void Image1MouseMove(QPoint p);
    void Image1MouseUp(QPoint p);
    void StartAddingSegment(TSegmentKind kind);
    void DuplicateButtonClick();
    void SegmentColorButtonClick();
    void CircleInsideClick(TCircleInside inside);
    void NewFillButtonClick();
    void FillColorButtonClick();
    void SetMousePos(TPoint areaPoint);
    void AddToAnimation1Click();
    // Runs a command and shows the state afterwards.
    template <typename F>
    void Run(F command)
    {
        command();
        ShowState();
    }
};
