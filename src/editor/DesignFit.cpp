#include "editor/DesignFit.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Room around a push button's caption (bevel and a little air) and a group box title's.
constexpr int ButtonPadding = 8;
constexpr int GroupTitlePadding = 16;
constexpr int FieldPadding = 4;

int TextWidth(const QWidget* widget, const QString& text)
{
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    return widget->fontMetrics().horizontalAdvance(shown);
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
    if (const auto* check = qobject_cast<const QCheckBox*>(widget))
        return check->sizeHint();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return {TextWidth(button, button->text()) + IconRoom(button) + ButtonPadding, lineHeight + FieldPadding};
    if (const auto* tool = qobject_cast<const QToolButton*>(widget))
        return {TextWidth(tool, tool->text()) + IconRoom(tool) + ButtonPadding, lineHeight + FieldPadding};
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        if (group->title().isEmpty())
            return {};
        return {TextWidth(group, group->title()) + GroupTitlePadding, 2 * lineHeight};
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
