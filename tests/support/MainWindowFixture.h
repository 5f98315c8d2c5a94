#pragma once

#include "editor/Editor.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"
#include "windows/MainForm.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The main window shown on the test platform with scripted answers and its data folder in a
// fresh temporary folder; every scripted answer must have been asked for by the end.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        ASSERT_TRUE(folder.isValid());
        form = std::make_unique<TMainForm>(&ui);
        form->SetProgramFolder(folder.path());
        form->show();
    }
    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()); }

    TEditor& Editor() { return form->Editor(); }

    QTemporaryDir folder;
    TScriptedInteraction ui;  // outlives the window, which asks through it
    std::unique_ptr<TMainForm> form;
};
