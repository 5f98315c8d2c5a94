// The export dialogs and the in-betweens choice keep their values from one run to the next
// through the settings; values a settings file holds out of range read as the defaults.

#include "windows/ExportOptionsForms.h"
#include "windows/GifOptionsForm.h"
#include "windows/InBetweensForm.h"
#include "windows/MainForm.h"
#include "windows/ProgressForm.h"
#include "editor/Settings.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include "editor/Editor.h"
#include "export/VideoExport.h"
#include "export/WebPExport.h"
#include "project/InBetweens.h"
#include "project/OnionSkin.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

// What the export dialogs show.
struct TShown {
    // Field order matters: Shown and the chosen values below fill this aggregate by position, GIF
    // fields first, then MP4, WebM, APNG and WebP.
    int Delay, Shrink;
    bool Merge, Crop, Palette;
    int Colours;
    bool Dither;
    int Mp4Quality, Mp4Fps, WebMQuality, WebMFps;
    bool ApngBest, WebPLossy;
    int WebPQuality;
    // The defaulted equality lets one EXPECT_EQ compare every shown value, and the printer below
    // names them all on failure.
    bool operator==(const TShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TShown& s)
{
    // Flags print as 0 or 1 run together, so the chosen values print as "gif 7 3 000 1 0, mp4 40
    // 24, webm 80 12, apng 1, webp 1 55".
    return out << "gif " << s.Delay << ' ' << s.Shrink << ' ' << s.Merge << s.Crop << s.Palette << ' ' << s.Colours
               << ' ' << s.Dither << ", mp4 " << s.Mp4Quality << ' ' << s.Mp4Fps << ", webm " << s.WebMQuality << ' '
               << s.WebMFps << ", apng " << s.ApngBest << ", webp " << s.WebPLossy << ' ' << s.WebPQuality;
}

// The dialogs of one run.
struct TDialogs {
    // Members are built in declaration order, so progress exists before gif and others are given a
    // reference to it.
    explicit TDialogs(TSettings* settings) : gif(progress), others(progress)
    {
        // A null settings pointer gives dialogs that keep nothing; the tests use that to read the
        // defaults.
        gif.SetSettings(settings);
        others.SetSettings(settings);
    }

    TShown Shown()
    {
        // The colour choice is compared by combo index, not by its text.
        return {gif.SpinEditDelay()->value(),
                gif.SpinEditShrink()->value(),
                gif.CheckBoxMerge()->isChecked(),
                gif.CheckBoxCrop()->isChecked(),
                gif.CheckBoxPalette()->isChecked(),
                gif.ComboBoxColours()->currentIndex(),
                gif.CheckBoxDither()->isChecked(),
                others.Mp4().SpinEditQuality()->value(),
                others.Mp4().SpinEditFps()->value(),
                others.WebM().SpinEditQuality()->value(),
                others.WebM().SpinEditFps()->value(),
                others.Apng().CheckBoxBest()->isChecked(),
                others.WebP().CheckBoxLossy()->isChecked(),
                others.WebP().SpinEditQuality()->value()};
    }

    // Declared before the dialogs that refer to it, so it is destroyed after them.
    TProgressForm progress;
    TGifOptionsForm gif;
    TExportOptionsForms others;
};

class KeptOptionsTest : public ::testing::Test {
protected:
    // The temporary folder is removed with the fixture, so each test starts with no settings file.
    void SetUp() override
    {
        EnsureTestApplication();
        ASSERT_TRUE(folder.isValid());
    }
    QString SettingsPath() const { return folder.filePath(QStringLiteral("kelto.ini")); }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(KeptOptionsTest, TheExportDialogsShowWhatOkKeptInTheRunBefore)
{
    // Read from dialogs without settings, so nothing kept can leak into the defaults.
    const TShown defaults = TDialogs(nullptr).Shown();
    const TShown chosen{7, 3, false, false, false, 1, false, 40, 24, 80, 12, true, true, 55};
    {
        // The first run lives in this block; everything in it is destroyed before a second
        // settings object reopens the same path.
        TSettings settings(SettingsPath());
        TDialogs dialogs(&settings);
        EXPECT_EQ(dialogs.Shown(), defaults);  // nothing kept yet
        dialogs.gif.SpinEditDelay()->setValue(chosen.Delay);
        dialogs.gif.SpinEditShrink()->setValue(chosen.Shrink);
        for (QCheckBox* box : {dialogs.gif.CheckBoxMerge(), dialogs.gif.CheckBoxCrop(), dialogs.gif.CheckBoxPalette()})
            box->setChecked(false);
        dialogs.gif.ComboBoxColours()->setCurrentIndex(1);
        dialogs.gif.CheckBoxDither()->setChecked(false);
        // Quality and frame rate go in through SetOptions; the third member is left empty.
        dialogs.others.Mp4().SetOptions({chosen.Mp4Quality, chosen.Mp4Fps, {}});
        dialogs.others.WebM().SetOptions({chosen.WebMQuality, chosen.WebMFps, {}});
        dialogs.others.Apng().CheckBoxBest()->setChecked(true);
        dialogs.others.WebP().CheckBoxLossy()->setChecked(true);
        dialogs.others.WebP().SpinEditQuality()->setValue(chosen.WebPQuality);
        // Stops the test if any chosen value did not reach its control, which would make the later
        // comparisons prove nothing.
        ASSERT_EQ(dialogs.Shown(), chosen);
        // Each dialog is confirmed with its own button: BitBtn1 for GIF, OkButton for the other
        // four.
        dialogs.gif.BitBtn1()->click();
        for (TExportOptionsForm* form : {static_cast<TExportOptionsForm*>(&dialogs.others.Mp4()),
                                         static_cast<TExportOptionsForm*>(&dialogs.others.WebM()),
                                         static_cast<TExportOptionsForm*>(&dialogs.others.Apng()),
                                         static_cast<TExportOptionsForm*>(&dialogs.others.WebP())})
            form->OkButton()->click();
    }
    TSettings settings(SettingsPath());
    // Fresh dialogs over the reopened file show the values confirmed in the run before.
    EXPECT_EQ(TDialogs(&settings).Shown(), chosen);

    // Values changed and then cancelled are not kept.
    {
        TDialogs dialogs(&settings);
        dialogs.others.WebP().SpinEditQuality()->setValue(10);
        // Cancel after an edit leaves the kept WebP quality at 55, not 10.
        dialogs.others.WebP().CancelButton()->click();
    }
    EXPECT_EQ(TDialogs(&settings).Shown(), chosen);

    // The main window hands its settings to the GIF dialog given at start-up.
    TScriptedInteraction ui;
    TMainForm form(&ui);
    form.SetSettings(&settings);
    TProgressForm progress;
    TGifOptionsForm gif(progress);
    // Handing the export forms to the main window after SetSettings is what gives the GIF dialog
    // the kept values checked next.
    form.SetExportForms(&progress, &gif);
    EXPECT_EQ(gif.SpinEditDelay()->value(), chosen.Delay);
    EXPECT_EQ(gif.ComboBoxColours()->currentIndex(), 1);
    form.SetSettings(nullptr);
}

TEST_F(KeptOptionsTest, ValuesOutOfRangeReadAsTheDefaults)
{
    const TShown defaults = TDialogs(nullptr).Shown();
    TSettings settings(SettingsPath());
    // Each value is out of its range or of the wrong type: a delay of 0, a shrink of 10, qualities
    // of 101, -1 and 1000, a rate of 61, text or 5 for flags, and in-between values past their
    // limits.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"GifOptions/Delay", 0},
             {"GifOptions/Shrink", 10},
             {"GifOptions/Merge", "sometimes"},
             {"GifOptions/ExactColours", 2},
             {"Mp4Options/Quality", 101},
             {"Mp4Options/Fps", 61},
             {"WebMOptions/Quality", -1},
             {"WebMOptions/Fps", "fast"},
             {"ApngOptions/Best", "very"},
             {"WebPOptions/Lossy", 5},
             {"WebPOptions/Quality", 1000},
             {"InBetweens/Count", 101},
             {"InBetweens/Easing", 4},
         })
        settings.Set(QString::fromLatin1(key), value);
    EXPECT_EQ(TDialogs(&settings).Shown(), defaults);
    // The in-between choice is read from settings directly and compared with a default-built
    // choice, field by field.
    const TInteraction::TInBetweenChoice choice = ReadInBetweenChoice(settings);
    EXPECT_EQ(choice.Count, TInteraction::TInBetweenChoice{}.Count);
    EXPECT_EQ(choice.Easing, TInteraction::TInBetweenChoice{}.Easing);
}

// The largest value a setting allows is a value like any other: it comes back as itself; one
// more reads as the default.
TEST_F(KeptOptionsTest, TheTopOfEachRangeReadsBackAndOneMoreReadsAsTheDefault)
{
    using TRead = std::function<int(TSettings&)>;
    // Turns a member pointer into a reader. For example, shown(&TShown::Delay) opens fresh dialogs
    // over the settings and returns their delay.
    const auto shown = [](int TShown::*field) -> TRead {
        return [field](TSettings& settings) { return TDialogs(&settings).Shown().*field; };
    };
    // The onion skin and the in-betweens choice reach the editor through the main window.
    const auto editor = [](std::function<int(const TEditor&)> field) -> TRead {
        // Each read builds a whole main window, so it sees the settings as they stand at that
        // moment, then detaches them.
        return [field](TSettings& settings) {
            TScriptedInteraction ui;
            TMainForm form(&ui);
            form.SetSettings(&settings);
            const int value = field(form.Editor());
            form.SetSettings(nullptr);
            return value;
        };
    };
    // One setting under test: its key, the largest value it accepts, and how to read back what the
    // program shows for it.
    struct Case {
        const char* Key;
        int Top;
        TRead Read;
    };
    const std::vector<Case> cases = {
        {"GifOptions/Delay", TGifOptions::MaxDelay, shown(&TShown::Delay)},
        {"GifOptions/Shrink", TGifOptions::MaxShrink, shown(&TShown::Shrink)},
        {"Mp4Options/Quality", TVideoOptions::MaxQuality, shown(&TShown::Mp4Quality)},
        {"Mp4Options/Fps", TVideoOptions::MaxFps, shown(&TShown::Mp4Fps)},
        {"WebMOptions/Quality", TVideoOptions::MaxQuality, shown(&TShown::WebMQuality)},
        {"WebMOptions/Fps", TVideoOptions::MaxFps, shown(&TShown::WebMFps)},
        {"WebPOptions/Quality", TWebPOptions::MaxQuality, shown(&TShown::WebPQuality)},
        {"OnionSkin/PreviousFrames", TOnionSkin::MaxPreviousFrames,
         editor([](const TEditor& e) { return e.OnionSkin().PreviousFrames; })},
        {"InBetweens/Count", MaxInBetweens, editor([](const TEditor& e) { return e.InBetweenChoice().Count; })},
        {"InBetweens/Easing", static_cast<int>(TEasing::InOut),
         editor([](const TEditor& e) { return static_cast<int>(e.InBetweenChoice().Easing); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        // Each case starts from no file, so the first read gives the program's default.
        QFile::remove(SettingsPath());
        TSettings settings(SettingsPath());
        const int fallback = c.Read(settings);
        // If the default were the top value itself, reading back the top would not tell a kept
        // value from a fallback.
        ASSERT_NE(fallback, c.Top) << "the default must differ from the top for the case to tell";
        settings.Set(QString::fromLatin1(c.Key), c.Top);
        EXPECT_EQ(c.Read(settings), c.Top);
        // One past the top, e.g. TEasing::InOut plus one for the easing, must fall back to the
        // default read at the start of the case.
        settings.Set(QString::fromLatin1(c.Key), c.Top + 1);
        EXPECT_EQ(c.Read(settings), fallback);
    }
}
