// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/settings/settingsstore.h"
#include "store/user/userfaces.h"
#include "windows/dialogs/dialogs.h"
#include "windows/kit/prompts.h"
#include "windows/scriptedpicks.h"

namespace testing {

/** Answers message boxes from a script and records every one; never blocks. */
class ScriptedPrompts final : public windows::Prompts {
  public:
    struct Call {
        QString text;
        Style style;
        QString title;
    };

    Answer message(QWidget*, const QString& text, Style style, const QString& title) override {
        calls.append({text, style, title});
        if (!answers.isEmpty()) return answers.takeFirst();
        return style == kOkExclamation || style == kOkInformation ? Ok : Cancel;
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&,
                                 const QString&) override {
        return std::nullopt;
    }

    int choose(QWidget*, const QString& text, const QString& title, const QStringList&, int,
               int cancel) override {
        calls.append({text, kChoice, title});
        return picks.choose(cancel);
    }
    std::optional<QString> fileName(QWidget*, FileMode, const QString& title, const QStringList&,
                                    int* filter) override {
        calls.append({{}, kFilePicker, title});
        return picks.fileName(filter);
    }

    /** The style recorded for a question of choose() and for the file picker. */
    // Within the range the enum can hold (0 to 511), and no style of a real box.
    static constexpr Style kChoice = Style(1), kFilePicker = Style(2);
    testing::ScriptedPicks picks;
    QList<Answer> answers;
    QList<Call> calls;
};

/**
 * A fresh store in its own folder, the face model and the dialogs for one test. Call
 * initConfigHome() once before the first fixture.
 */
class DialogFixture {
  public:
    static void initConfigHome(const QTemporaryDir& dir) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    }

    DialogFixture() {
        store = std::make_unique<store::SettingsStore>(config.path());
        userFaces = std::make_unique<store::UserFaces>(*store);
        dialogs = std::make_unique<windows::Dialogs>(editor, kaoSlots, *store, *userFaces);
        windows::setPrompts(&prompts);
    }
    ~DialogFixture() {
        dialogs.reset();
        windows::setPrompts(nullptr);
    }

    /** Runs the deletions that closing a window scheduled. */
    static void flushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir config;
    QTemporaryDir files;
    ScriptedPrompts prompts;
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots{editor};
    std::unique_ptr<store::SettingsStore> store;
    std::unique_ptr<store::UserFaces> userFaces;
    std::unique_ptr<windows::Dialogs> dialogs;
};

}  // namespace testing
