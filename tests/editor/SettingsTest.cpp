#include "editor/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Values written by one settings object are read back by the next (a restart), and values
// a person edited by hand into something unusable fall back instead of reaching the editor.
TEST(Settings, KeptAcrossObjectsAndGuardedOnRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelto.ini"));
    {
        TSettings settings(path);
        settings.Set(QStringLiteral("onion/previous"), 3);
        settings.Set(QStringLiteral("onion/next"), true);
        settings.Set(QStringLiteral("recent"), QStringList{QStringLiteral("/a.klt"), QStringLiteral("/b.klt")});
        settings.Set(QStringLiteral("bad/number"), QStringLiteral("many"));
        settings.Set(QStringLiteral("bad/range"), 99);
        settings.Set(QStringLiteral("bad/flag"), QStringLiteral("perhaps"));
    }
    TSettings settings(path);
    EXPECT_EQ(settings.Int(QStringLiteral("onion/previous"), 1, 0, 5), 3);
    EXPECT_TRUE(settings.Bool(QStringLiteral("onion/next"), false));
    EXPECT_EQ(settings.StringList(QStringLiteral("recent")),
              (QStringList{QStringLiteral("/a.klt"), QStringLiteral("/b.klt")}));
    EXPECT_EQ(settings.Int(QStringLiteral("bad/number"), 1, 0, 5), 1);
    EXPECT_EQ(settings.Int(QStringLiteral("bad/range"), 1, 0, 5), 1);
    EXPECT_FALSE(settings.Bool(QStringLiteral("bad/flag"), false));
    EXPECT_EQ(settings.Int(QStringLiteral("missing"), 4, 0, 5), 4);
}
