#pragma once

#include "editor/Editor.h"
#include "figure/FigureTypeList.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// An editor with a scripted interaction, as the main window has it at start-up.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        editor = std::make_unique<TEditor>(ui);
    }

    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()) << "scripted answers left unused"; }

    TProject& Project() { return editor->Project(); }
    const TFigureTypeList& Types() { return editor->Project().FigureTypes; }
    const TFigure& Figure(int i) { return editor->EditedFigures()[i]; }

    static TPoint Pixel(TFloatPoint p) { return TPoint{static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))}; }
    TPoint HandlePoint(int figure, int handle) { return Pixel(Figure(figure).Points()[static_cast<size_t>(handle)]); }
    TPoint SegmentEnd(int figure, int segment)
    {
        const TSegmentStruct& seg = Types().Type(Figure(figure).TypeIndex).Segments[static_cast<size_t>(segment)];
        return HandlePoint(figure, seg.EndHandle);
    }

    // The canvas pixels that differ from `before` outside the region the canvas reported as
    // `changed` (a redraw must report all it touches).
    int UnreportedPixels(const QImage& before, const QRegion& changed)
    {
        const QImage& after = editor->Canvas().Image();
        int unreported = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                unreported += before.pixel(x, y) != after.pixel(x, y) && !changed.contains(QPoint(x, y));
        return unreported;
    }

    // The canvas pixel as a TColor.
    TColor CanvasColor(int x, int y)
    {
        const QRgb rgb = editor->Canvas().Image().pixel(x, y);
        return static_cast<TColor>(qRed(rgb)) | (static_cast<TColor>(qGreen(rgb)) << 8) |
               (static_cast<TColor>(qBlue(rgb)) << 16);
    }

    void Drag(TPoint from, std::initializer_list<TPoint> path)
    {
        editor->MouseDown(from);
        for (TPoint p : path)
            editor->MouseMove(p);
        editor->MouseUp();
    }

    TScriptedInteraction ui;
    std::unique_ptr<TEditor> editor;
};

// The Stickman's left forearm: it starts at the left elbow and nothing hangs from it.
inline constexpr int StickmanForearm = 4;
