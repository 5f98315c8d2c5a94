// The windows as a person sees them on a real (virtual) X display at twice the pixel density:
// run by CTest under xvfb-run with QT_QPA_PLATFORM=xcb and QT_SCALE_FACTOR=2. Every caption is
// shown whole, no two controls overlap, the title bar shows exactly the window's caption, and
// the canvas is drawn sharp (each canvas pixel a solid block of device pixels).
#include "windows/FigureBuilderForm.h"
#include "windows/AboutBox.h"
#include "windows/Application.h"
#include "windows/CanvasView.h"
#include "windows/DesignFit.h"
#include "editor/Editor.h"
#include "editor/Settings.h"
#include "windows/GifOptionsForm.h"
#include "windows/MainForm.h"
#include "windows/OptionsForm.h"
#include "windows/ProgressForm.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

bool OnRealDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QString Caption(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

// Every visible control of `window` whose caption is cut off (it needs more room than it has in
// its font's metrics), and every pair of sibling controls that overlap. The content of scroll areas is laid out by the
// program and left out.
QStringList LayoutFaults(QWidget* parent)
{
    QStringList faults;
    std::vector<QWidget*> siblings;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || !widget->isVisible())
            continue;
        siblings.push_back(widget);
        if (TextOverflow(widget) > 1.0)
            faults << QStringLiteral("cut: %1 \"%2\" (%3 x %4)")
                          .arg(QString::fromLatin1(widget->metaObject()->className()), Caption(widget))
                          .arg(widget->width())
                          .arg(widget->height());
        if (!qobject_cast<QAbstractScrollArea*>(widget))
            faults << LayoutFaults(widget);
    }
    for (size_t i = 0; i < siblings.size(); ++i)
        for (size_t j = i + 1; j < siblings.size(); ++j)
            if (siblings[i]->geometry().intersects(siblings[j]->geometry()))
                faults << QStringLiteral("overlap: %1 \"%2\" and %3 \"%4\"")
                              .arg(QString::fromLatin1(siblings[i]->metaObject()->className()), Caption(siblings[i]),
                                   QString::fromLatin1(siblings[j]->metaObject()->className()), Caption(siblings[j]));
    return faults;
}

// The title the window manager is given, read back from the X server.
QString TitleOnScreen(const QWidget* window)
{
    // A title just set may still wait in the connection to the X server.
    QTest::qWait(50);
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("(xprop did not answer)");
    const QString output = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = output.indexOf(QLatin1Char('"'));
    return quote < 0 ? output : output.mid(quote + 1).chopped(1);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        ConfigureApplication();
        if (!OnRealDisplay())
            GTEST_SKIP() << "needs an X display (run by CTest under xvfb-run)";
    }

    void Show(QWidget* window)
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    TScriptedInteraction ui;
};

TEST_F(ScreenTest, RunsAtTwiceThePixelDensity)
{
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
    TMainForm form(&ui);
    Show(&form);
    EXPECT_DOUBLE_EQ(form.devicePixelRatioF(), 2.0);
}

TEST_F(ScreenTest, EveryWindowShowsItsCaptionsWholeAndItsTitleExactly)
{
    TMainForm form(&ui);
    TAboutBox about(ui, &form);
    TProgressForm progress(&form);
    TGifOptionsForm gifOptions(progress, &form);
    TOptionsForm options(form.Editor(), &form);
    TFigureBuilderForm builder(ui);
    const std::vector<std::pair<QWidget*, QString>> windows = {
        {&form, QStringLiteral("Untitled - Kelto 3 Beta")}, {&about, QStringLiteral("About")},
        {&progress, QStringLiteral("Saving Animation")}, {&gifOptions, QStringLiteral("Gif Options")},
        {&options, QStringLiteral("OptionsForm")},     {&builder, QStringLiteral("Stick Figure Builder")},
    };
    for (const auto& [window, title] : windows) {
        Show(window);
        EXPECT_EQ(TitleOnScreen(window).toStdString(), title.toStdString());
        EXPECT_EQ(LayoutFaults(window).join(QLatin1Char('\n')).toStdString(), "") << title.toStdString();
        window->hide();
    }
}

// The real save question on closing: Escape answers Cancel, the window stays with its work,
// and the title bar shows the unsaved mark.
TEST_F(ScreenTest, CancelAtTheSaveQuestionKeepsTheWindowAndItsTitleShowsTheUnsavedMark)
{
    TMainForm form;  // Qt's own dialogs
    Show(&form);
    QTest::mouseClick(form.NextFrameButton(), Qt::LeftButton);
    EXPECT_EQ(TitleOnScreen(&form).toStdString(), "Untitled* - Kelto 3 Beta");

    QString asked;
    QTimer::singleShot(0, [&asked] {
        // The question may need a moment to come up on a loaded display.
        for (int wait = 0; wait < 100 && !QApplication::activeModalWidget(); ++wait)
            QTest::qWait(100);
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        asked = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.close());
    EXPECT_EQ(asked, "Kelto 3 Beta");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Editor().FrameCount(), 1);
    EXPECT_EQ(TitleOnScreen(&form).toStdString(), "Untitled* - Kelto 3 Beta");
}

// Without a window manager there is no frame: the window must still come back exactly where it
// was, run after run, instead of a frame's height lower each time.
TEST_F(ScreenTest, WindowPlaceRoundTripsWithoutAWindowManager)
{
    QTemporaryDir folder;
    TSettings settings(folder.filePath(QStringLiteral("place.ini")));
    const QRect place(60, 80, 700, 520);
    {
        TMainForm first(&ui, nullptr, &settings);
        first.setGeometry(place);
        Show(&first);
        first.close();
    }
    const QString stored = settings.String(QStringLiteral("MainWindow/Rect"));
    for (int run = 0; run < 3; ++run) {
        TMainForm again(&ui, nullptr, &settings);
        Show(&again);
        EXPECT_EQ(again.geometry(), place) << run;
        again.close();
        EXPECT_EQ(settings.String(QStringLiteral("MainWindow/Rect")).toStdString(), stored.toStdString()) << run;
    }
}

TEST_F(ScreenTest, CanvasPixelsAreSolidBlocksOfDevicePixels)
{
    TMainForm form(&ui);
    Show(&form);
    const QImage shot = form.EditImage()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(505 * 2, 425 * 2));
    // The Stickman's root handle mark, orange, at the canvas centre.
    const TFloatPoint root = form.Editor().EditedFigures()[0].Points()[0];
    const int x = qRound(root.X) * 2;
    const int y = qRound(root.Y) * 2;
    const QRgb mark = shot.pixel(x, y);
    EXPECT_EQ(qRed(mark), 255);
    for (const QPoint& p : {QPoint(x + 1, y), QPoint(x, y + 1), QPoint(x + 1, y + 1)})
        EXPECT_EQ(shot.pixel(p), mark);
}

}  // namespace
