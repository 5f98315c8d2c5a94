/*
 * Keeps one frame's figures and background index, draws them in list order, and writes or reads
 * the frame record, where the figure count is a single byte.
 */
#include "project/Figures.h"

#include "core/ByteStream.h"
#include "figure/FigureTypeList.h"

void TFigures::SetCount(int count) { Items.resize(static_cast<size_t>(count)); }

void TFigures::Assign(const TFigures& source) { *this = source; }

void TFigures::Pose(const TFigureTypeList& types)
{
    for (TFigure& figure : Items)
        figure.Pose(types);
}

void TFigures::Draw(QPainter& canvas, const TFigureTypeList& types, bool ghost, float zoom) const
{
    for (const TFigure& figure : Items)
        figure.Draw(canvas, types, ghost, TPoint{0, 0}, zoom);
}

void TFigures::SaveToStream(ByteWriter& out, const TFigureTypeList& types) const
{
    out.U8(BackgroundIndex);
    out.U8(static_cast<uint8_t>(Items.size()));
    for (const TFigure& figure : Items)
        figure.SaveToStream(out, types);
}

void TFigures::LoadFromStream(ByteReader& in, const TFigureTypeList& types)
{
    TFigure::TRecordChecks checks;
    LoadFromStream(in, types, checks);
}

void TFigures::LoadFromStream(ByteReader& in, const TFigureTypeList& types, TFigure::TRecordChecks& checks)
{
    // The frame is built apart and moved in only after every figure has loaded, so a throw leaves
    // this frame unchanged. The camera comes out as the default's, since the record holds none.
    TFigures frame;
    frame.BackgroundIndex = in.U8();
    frame.SetCount(in.U8());
    for (TFigure& figure : frame.Items)
        figure.LoadFromStream(in, types, checks);
    *this = std::move(frame);
}
