#include "windows/DesignFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Room around a button's caption (its bevel) and before a group box's title.
constexpr int ButtonPadding = 4;
constexpr int GroupTitleIndent = 12;
constexpr int FieldPadding = 4;

// The width the caption's ink takes when drawn from the left edge; a mnemonic's '&' is not shown.
int TextWidth(const QWidget* widget, const QString& text)
{
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    if (shown.isEmpty())
        return 0;
    const QRect ink = widget->fontMetrics().boundingRect(shown);
    return std::max(ink.right() + 1, 0);
}

int IconRoom(const QAbstractButton* button)
{
    return button->icon().isNull() ? 0 : button->iconSize().width() + 4;
}

// The size a control needs for its caption; an empty size for controls without one.
QSize NeededSize(const QWidget* widget)
{
    const int lineHeight = widget->fontMetrics().height();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || label->wordWrap())
            return {};
        return {TextWidth(label, label->text()) + 2 * label->frameWidth(), lineHeight};
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        const QStyle* style = check->style();
        const int box = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check);
        const int gap = style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check);
        const int boxHeight = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, check);
        return {box + gap + TextWidth(check, check->text()), std::max(boxHeight, lineHeight)};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return {};
        return {TextWidth(button, button->text()) + IconRoom(button) + ButtonPadding, lineHeight + FieldPadding};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        if (group->title().isEmpty())
            return {};
        return {TextWidth(group, group->title()) + GroupTitleIndent, 2 * lineHeight};
    }
    if (qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return {0, lineHeight + FieldPadding};
    return {};
}

// The controls whose places belong to the design: every descendant except what lies inside a
// scroll area (its content is laid out by the program, not by the design).
void CollectDesign(QWidget* parent, std::vector<QWidget*>& controls)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        controls.push_back(widget);
        if (!qobject_cast<QAbstractScrollArea*>(widget))
            CollectDesign(widget, controls);
    }
}

QRect Scaled(const QRect& r, double factor)
{
    const int left = static_cast<int>(std::lround(r.left() * factor));
    const int top = static_cast<int>(std::lround(r.top() * factor));
    const int right = static_cast<int>(std::lround((r.left() + r.width()) * factor));
    const int bottom = static_cast<int>(std::lround((r.top() + r.height()) * factor));
    return {left, top, right - left, bottom - top};
}

}  // namespace

double TextOverflow(const QWidget* widget)
{
    const QSize need = NeededSize(widget);
    double overflow = 1.0;
    if (need.width() > widget->width() && widget->width() > 0)
        overflow = std::max(overflow, static_cast<double>(need.width()) / widget->width());
    if (need.height() > widget->height() && widget->height() > 0)
        overflow = std::max(overflow, static_cast<double>(need.height()) / widget->height());
    return overflow;
}

double FitDesignToText(QWidget* root)
{
    std::vector<QWidget*> controls;
    CollectDesign(root, controls);
    double factor = 1.0;
    for (const QWidget* control : controls)
        factor = std::max(factor, TextOverflow(control));
    if (factor == 1.0)
        return factor;
    // A little more than the largest overflow, so rounding never leaves a pixel short.
    factor = std::ceil(factor * 100.0) / 100.0;
    for (QWidget* control : controls)
        control->setGeometry(Scaled(control->geometry(), factor));
    if (root->isWindow() && root->minimumSize() == root->maximumSize())
        root->setFixedSize(Scaled(QRect(QPoint(), root->size()), factor).size());
    return factor;
}
