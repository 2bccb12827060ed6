// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

#include "desktop/desktop.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "kao/randomsource.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/userfaces.h"
#include "windows/dialogs/dialogs.h"
#include "windows/kit/prompts.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/scriptedpicks.h"
#include "windows/settings/pastetarget.h"
#include "windows/viewmodes.h"

namespace fixture {

/** The input method's route as the windows see it: off unless a test turns it on. */
class FakeFaceCommit final : public desktop::FaceCommit {
  public:
    bool isAvailable() const override { return available; }
    void commit(const QString& face, const QStringList&,
                std::function<void(const desktop::CommitAnswer&)> done) override {
        commits << face;
        QTimer::singleShot(0, qApp, [done = std::move(done), a = answer] { done(a); });
    }

    bool available = false;
    desktop::CommitAnswer answer{true, QStringLiteral("mousepad"), QStringLiteral("committed")};
    QStringList commits;
};

/** Records what the windows ask of the desktop; does nothing. */
class FakeDesktop final : public desktop::Desktop {
  public:
    FakeDesktop() {
        auto commit = std::make_unique<FakeFaceCommit>();
        inputMethod = commit.get();
        setFaceCommit(std::move(commit));
    }
    void copyText(const QString& text) override { copies << text; }
    void beep() override { ++beeps; }
    void pasteAtCursor(const QString&, std::function<void(desktop::PointerPaste)> done) override {
        ++pastes;
        copiesBeforePaste = int(copies.size());
        done(pointerAnswer);
    }
    void focusAtCursor(std::function<void(bool)> done) override { done(reachesOtherWindows); }
    void pasteIntoTitled(const QString& prefix, const QString&,
                         std::function<void(desktop::TitledPaste)> done) override {
        titledPastes << prefix;
        copiesBeforeTitledPaste = int(copies.size());
        done(titledAnswer);
    }
    void setTopmost(QWindow*, bool on) override { topmost << on; }
    bool pastesAtPointer() const override { return reachesOtherWindows; }
    bool keepsOnTop() const override { return topmostWorks; }
    /** Kept unanswered: the test answers through shortcutAnswered, as a desktop that asks
        its user would, later. */
    void grabShortcut(QKeyCombination chord, std::function<void()> pressed,
                      std::function<void(const desktop::ShortcutAnswer&)> answered) override {
        shortcutChords << chord;
        shortcutPressed = std::move(pressed);
        shortcutAnswered = std::move(answered);
    }

    QStringList copies;
    bool reachesOtherWindows = true;  // as on X11; false as on Wayland
    FakeFaceCommit* inputMethod = nullptr;
    int beeps = 0;
    int pastes = 0;
    int copiesBeforePaste = -1;
    QStringList titledPastes;
    int copiesBeforeTitledPaste = -1;
    desktop::TitledPaste titledAnswer = desktop::TitledPaste::Pasted;
    desktop::PointerPaste pointerAnswer = desktop::PointerPaste::Pasted;
    QList<bool> topmost;
    bool topmostWorks = true;  // false as on GNOME's Wayland session
    QList<QKeyCombination> shortcutChords;
    std::function<void()> shortcutPressed;
    std::function<void(const desktop::ShortcutAnswer&)> shortcutAnswered;
};

/** Answers message boxes and input boxes from a script and records them; never blocks. */
class ScriptedPrompts final : public windows::Prompts {
  public:
    struct Call {
        QString text;
        int style;  // -1 for the input box
        QString title;
        QString proposed;
    };

    Answer message(QWidget*, const QString& text, Style style, const QString& title) override {
        calls.append({text, style, title, {}});
        // What the user does elsewhere while a question waits for an answer.
        if (style == kOkCancelQuestion && whileAsking) std::exchange(whileAsking, nullptr)();
        if (!answers.isEmpty()) return answers.takeFirst();
        return style == kOkExclamation || style == kOkInformation ? Ok : Cancel;
    }
    std::optional<QString> input(QWidget*, const QString& prompt, const QString& title,
                                 const QString& proposed) override {
        calls.append({prompt, -1, title, proposed});
        return inputAnswer;
    }

    int choose(QWidget*, const QString& text, const QString& title, const QStringList&, int,
               int cancel) override {
        calls.append({text, kChoice, title, {}});
        return picks.choose(cancel);
    }
    std::optional<QString> fileName(QWidget*, FileMode, const QString& title, const QStringList&,
                                    int* filter) override {
        calls.append({{}, kFilePicker, title, {}});
        return picks.fileName(filter);
    }

    /** The style recorded for a question of choose() and for the file picker. */
    // Within the range the enum can hold (0 to 511), and no style of a real box.
    static constexpr Style kChoice = Style(1), kFilePicker = Style(2);
    testing::ScriptedPicks picks;
    QList<Answer> answers;
    std::optional<QString> inputAnswer;
    /** Run once, at the next question with OK and Cancel, before it is answered. */
    std::function<void()> whileAsking;
    QList<Call> calls;
};

/** Points the store at a fresh folder of its own (XDG_CONFIG_HOME). */
class FreshStoreFolder {
  public:
    FreshStoreFolder() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path())); }
    QString path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
};

/** A runtime folder of its own (the second-instance lock lives there) and a fresh store, for
    a test that starts the whole program. */
class ProgramFolders {
  public:
    ProgramFolders() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }

    /** Stores the view to start with and both windows' places, in pixels. */
    void storeView(bool both, QPoint mainAt, QPoint paletteAt) const {
        store::SettingsStore stored;
        using store::Area;
        namespace keys = store::keys;
        stored.writeBool(Area::Picoran, keys::kFormMain, keys::kRCon, both);
        stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kTop, mainAt.y() * 15);
        stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kLeft, mainAt.x() * 15);
        stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kTop, paletteAt.y() * 15);
        stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kLeft, paletteAt.x() * 15);
    }

  private:
    QTemporaryDir m_runtime;
    FreshStoreFolder m_store;
};

/** Both windows and the view modes over a fresh store, a fake desktop and scripted prompts. */
class Windows {
  public:
    Windows() {
        windows::setPrompts(&prompts);
        store = std::make_unique<store::SettingsStore>();
        userFaces = std::make_unique<store::UserFaces>(*store);
        dialogs = std::make_unique<windows::Dialogs>(editor, kaoSlots, *store, *userFaces);
        pasteTarget = std::make_unique<windows::PasteTarget>(*store);
        main = std::make_unique<windows::MainWindow>(editor, kaoSlots, *dialogs, desktop,
                                                     *pasteTarget, random);
        palette = std::make_unique<windows::RemotePalette>(*pasteTarget, editor, kaoSlots, *dialogs,
                                                           desktop, *store);
        views = std::make_unique<windows::ViewModes>(*main, *palette, *dialogs, *store);
    }
    ~Windows() {
        views.reset();
        palette.reset();
        main.reset();
        pasteTarget.reset();
        dialogs.reset();
        windows::setPrompts(nullptr);
    }

    template <class T = QWidget>
    T* mainChild(const QString& name) const {
        return main->findChild<T*>(name);
    }
    template <class T = QWidget>
    T* paletteChild(const QString& name) const {
        return palette->findChild<T*>(name);
    }
    QAction* mainAction(const QString& name) const { return mainChild<QAction>(name); }
    QAction* paletteAction(const QString& name) const { return paletteChild<QAction>(name); }

    /** Puts a face into slot k and refreshes its buttons. */
    void setSlot(int k, const kao::Kao& face) {
        kaoSlots.setSlot(k, face);
        kaoSlots.refreshKaoButton(k);
    }

    FreshStoreFolder folder;
    ScriptedPrompts prompts;
    FakeDesktop desktop;
    kao::ClockRandom random;
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots{editor};
    std::unique_ptr<store::SettingsStore> store;
    std::unique_ptr<store::UserFaces> userFaces;
    std::unique_ptr<windows::Dialogs> dialogs;
    std::unique_ptr<windows::PasteTarget> pasteTarget;
    std::unique_ptr<windows::MainWindow> main;
    std::unique_ptr<windows::RemotePalette> palette;
    std::unique_ptr<windows::ViewModes> views;
};

}  // namespace fixture
