// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "app/handover.h"
#include "app/singleinstance.h"
#include "app/status.h"
#include "app/termsignal.h"
#include "desktop/facedelivery.h"
#include "desktop/session/createdesktop.h"
#include "desktop/session/session.h"
#include "desktop/shortcut/gnomekeybinding.h"
#include "kao/defaults.h"
#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "kao/kaoslots.h"
#include "kao/randomsource.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/sentcounts.h"
#include "store/user/userfaces.h"
#include "windows/dialogs/dialogs.h"
#include "windows/exchange/faceexchange.h"
#include "windows/kit/prompts.h"
#include "windows/kit/windowplace.h"
#include "windows/main/mainwindow.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickersearch.h"
#include "windows/picker/pickerwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/settings/mainsettings.h"
#include "windows/settings/pastetarget.h"
#include "windows/viewmodes.h"

namespace app {

using store::Area;
namespace keys = store::keys;

namespace {

// How often a message waiting for the mouse to be let go looks again: well under what a
// user notices after letting go.
constexpr int kIdleLookMs = 250;
// The set-up after the first frame starts at the latest this long after the windows were
// shown, for a desktop that keeps them off screen (started minimised). Well under the wait
// of a second start handing over its command.
constexpr int kFirstFrameLimitMs = 1000;

/**
 * Calls then once, from the event loop, after the first of the windows was put on screen
 * and painted, or kFirstFrameLimitMs after it was made, whichever comes first.
 */
class FirstFrame final : public QObject {
  public:
    FirstFrame(const std::vector<QWidget*>& windows, std::function<void()> then, QObject* parent)
        : QObject(parent), m_then(std::move(then)) {
        for (QWidget* widget : windows)
            if (widget->isVisible() && widget->windowHandle())
                widget->windowHandle()->installEventFilter(this);
        QTimer::singleShot(kFirstFrameLimitMs, this, &FirstFrame::fire);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The widget paints as the expose is handled: what is queued now runs after it.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QTimer::singleShot(0, this, &FirstFrame::fire);
        return false;
    }

  private:
    void fire() {
        if (!m_then) return;
        std::exchange(m_then, nullptr)();
        deleteLater();
    }
    std::function<void()> m_then;
};

// The line that says how pastes reach windows that take no drops; none where there is
// nothing to choose.
QString pasteKeysSaid(desktop::PasteKeysWay way) {
    switch (way) {
        case desktop::PasteKeysWay::NotApplicable:
            break;
        case desktop::PasteKeysWay::NoKeys:
            return QStringLiteral(
                "picoran: 貼り付けのキーを送る手段がありません"
                "（ドロップできない所は Ctrl+V で貼り付け）。");
        case desktop::PasteKeysWay::VirtualKeyboard:
            return QStringLiteral(
                "picoran: 貼り付けのキーは仮想キーボードで送ります"
                "（ドロップできない所はクリックで貼り付け）。");
        case desktop::PasteKeysWay::Portal:
            return QStringLiteral(
                "picoran: 貼り付けのキーはリモートデスクトップのポータルで送ります"
                "（ドロップできない所はクリックで貼り付け、初回は許可を求められます）。");
    }
    return {};
}

// The way to a chord that works on this desktop, where the program could not get one itself.
QString wayHere(QKeyCombination chord, const QByteArray& currentDesktop) {
    if (desktop::isGnomeDesktop(currentDesktop))
        return QStringLiteral(
            "picoran --pick で開くピッカーのメニューの「GNOME のショートカットに登録...」で、"
            "GNOME のキーボードの設定に登録できます。");
    for (const QByteArray& name : currentDesktop.split(':'))
        if (name.trimmed().toUpper() == "KDE")
            return QStringLiteral(
                "システム設定の「ショートカット」で picoran --pick をコマンドとして登録して"
                "ください。");
    return QStringLiteral("sway などでは設定に bindsym %1 exec picoran --pick と書いてください。")
        .arg(desktop::swayBinding(chord));
}

// The line that says how the request for the chord was answered.
QString shortcutSaid(QKeyCombination chord, const desktop::ShortcutAnswer& answer,
                     const QByteArray& currentDesktop) {
    const QString text = desktop::shortcutText(chord);
    switch (answer.grab) {
        case desktop::ShortcutGrab::Registered:
            return QStringLiteral("picoran: %1 で顔文字を選べます（X11 に登録しました）。")
                .arg(text);
        case desktop::ShortcutGrab::RegisteredWithDesktop:
            // The user may have chosen other keys in the desktop's dialog.
            if (answer.trigger.isEmpty())
                return QStringLiteral(
                    "picoran: 「顔文字を選ぶ」をデスクトップのショートカットに登録しました。"
                    "キーはデスクトップの設定で決めてください。");
            return QStringLiteral(
                       "picoran: %1 で顔文字を選べます（デスクトップのショートカットに"
                       "登録しました）。")
                .arg(answer.trigger);
        case desktop::ShortcutGrab::Taken:
            return QStringLiteral(
                       "picoran: %1 はほかのプログラムが使っているので登録できませんでした。"
                       "顔文字を選ぶには picoran --pick を使ってください。")
                .arg(text);
        case desktop::ShortcutGrab::Refused:
            return QStringLiteral(
                       "picoran: デスクトップが %1 の登録を許可しませんでした"
                       "（この実行中はもう尋ねません）。")
                       .arg(text) +
                   wayHere(chord, currentDesktop);
        case desktop::ShortcutGrab::Failed:
            return QStringLiteral("picoran: デスクトップのポータルが %1 を登録できませんでした。")
                       .arg(text) +
                   wayHere(chord, currentDesktop);
        case desktop::ShortcutGrab::NoAnswer:
            return QStringLiteral(
                       "picoran: デスクトップが答えなかったので、%1 を登録できませんでした。")
                       .arg(text) +
                   wayHere(chord, currentDesktop);
        case desktop::ShortcutGrab::Unsupported:
            break;
    }
    // Nothing was refused: this desktop gives programs no shortcut of their own.
    return QStringLiteral("picoran: このデスクトップではプログラムが %1 を登録できません。")
               .arg(text) +
           wayHere(chord, currentDesktop);
}

}  // namespace

Program::Program(std::unique_ptr<desktop::Desktop> desktop, QObject* parent)
    : QObject(parent),
      m_store(std::make_unique<store::SettingsStore>()),
      // The portal's consent sits beside the settings, readable by the user only; with no
      // home folder it is not kept.
      m_desktop(desktop ? std::move(desktop)
                        : desktop::createDesktop(
                              m_store->folder().isEmpty()
                                  ? QString()
                                  : m_store->folder() +
                                        QStringLiteral("/BKHpicoran-remotedesktop.token"))),
      m_random(std::make_unique<kao::ClockRandom>()),
      m_editor(std::make_unique<kao::FaceEditor>()),
      m_slots(std::make_unique<kao::KaoSlots>(*m_editor)),
      m_history(std::make_unique<kao::FaceHistory>()),
      m_userFaces(std::make_unique<store::UserFaces>(*m_store)),
      m_dialogs(std::make_unique<windows::Dialogs>(*m_editor, *m_slots, *m_store, *m_userFaces)) {
    // The process normally ends by leaving the event loop, so Qt can still hand the
    // clipboard over to a clipboard manager.
    m_exit = [](int code) { QCoreApplication::exit(code); };
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &Program::saveNow);
    // Whoever changed them, the user's faces and readings are written soon after.
    connect(m_userFaces.get(), &store::UserFaces::changed, this, &Program::saveSoon);
}

Program::~Program() {
    // The windows refer to the model; they go first.
    m_pickerSearch.reset();
    m_picker.reset();
    m_views.reset();
    m_palette.reset();
    m_main.reset();
}

void Program::setTitle(const QString& prefix) {
    m_main->setWindowTitle(prefix + kao::appTitle());
}

bool Program::startUp(Command command) {
    m_instance = std::make_unique<SingleInstance>();
    if (!m_instance->acquire()) return false;

    m_pasteTarget = std::make_unique<windows::PasteTarget>(*m_store);
    m_main = std::make_unique<windows::MainWindow>(*m_editor, *m_slots, *m_dialogs, *m_desktop,
                                                   *m_pasteTarget, *m_random);
    m_palette = std::make_unique<windows::RemotePalette>(*m_pasteTarget, *m_editor, *m_slots,
                                                         *m_dialogs, *m_desktop, *m_store);
    m_views = std::make_unique<windows::ViewModes>(*m_main, *m_palette, *m_dialogs, *m_store);
    connect(m_main.get(), &windows::MainWindow::shutdownRequested, this, &Program::shutDown);
    connect(m_palette.get(), &windows::RemotePalette::shutdownRequested, this, &Program::shutDown);

    const windows::MainSettings mainSettings(*m_store);
    mainSettings.place(*m_main);
    setTitle(QString());
    m_views->provisionalView();
    const windows::MainSettings::Menus menus = mainSettings.menus();
    m_main->mnuMe()->setChecked(menus.me);
    m_main->mnuMimi()->setChecked(menus.mimi);
    setTitle(QStringLiteral(")"));
    m_main->mnuSeiri()->setChecked(menus.seiri);
    setTitle(QStringLiteral("_^)"));
    // The boxes show only the face start-up ends with, not each one passing through.
    m_main->holdMirroring(true);
    store::loadBuhinLists(*m_store, *m_editor);
    setTitle(QStringLiteral("＼(^_^)"));
    store::loadKaoSlots(*m_store, *m_slots);
    for (int k = 0; k < kao::kSlots; ++k) m_slots->refreshKaoButton(k);
    store::loadLastKao(*m_store, *m_editor);
    store::loadFaceHistory(*m_store, *m_history);
    m_sentCounts = store::loadSentCounts(*m_store);
    m_initDate = m_store->readDate(Area::Picoran, keys::kUser, keys::kInitDate);
    if (!m_initDate.isValid()) {
        m_initDate = QDateTime::currentDateTime();
        // A store that lost its date but still holds faces is no first run: seeding would
        // write the defaults over the user's own.
        if (!m_store->holdsFaces()) kao::seedDefaults(*m_editor, *m_slots);
    }
    m_pasteTarget->load();
    m_editor->restoreUndo();
    m_main->holdMirroring(false);
    setTitle(QString());
    m_views->settleView();
    reportStoreAtStartUp();

    // Made once the slots hold their faces, so loading them rewrites nothing.
    m_exchange =
        std::make_unique<windows::FaceExchange>(m_main.get(), *m_slots, *m_userFaces, *m_store);
    m_exchange->addToMenus(m_main->findChild<QMenu*>(QStringLiteral("mnuFile")),
                           m_main->findChild<QMenu*>(QStringLiteral("mnuTool")));
    connect(m_exchange.get(), &windows::FaceExchange::storeChanged, this, &Program::saveSoon);

    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { storeQuietly(); });
    }
    m_term = new TermSignal(this);
    connect(m_term, &TermSignal::terminateRequested, this, [this] {
        if (m_ended) return;
        storeQuietly();
        end(0);
    });

    // Only the user's changes from here on; what start-up loaded or seeded is written at the
    // end as before.
    connect(m_editor.get(), &kao::FaceEditor::textChanged, this, &Program::saveSoon);
    connect(m_editor.get(), &kao::FaceEditor::listChanged, this, &Program::saveSoon);
    connect(m_slots.get(), &kao::KaoSlots::captionChanged, this, &Program::saveSoon);
    // Every face that goes out, from a button, the drag handle or the picker.
    connect(m_editor.get(), &kao::FaceEditor::faceCopied, m_history.get(), &kao::FaceHistory::add);
    connect(m_editor.get(), &kao::FaceEditor::faceCopied, this,
            [this](const QString& face) { ++m_sentCounts[face.trimmed()]; });
    connect(m_history.get(), &kao::FaceHistory::changed, this, &Program::saveSoon);

    carryOut(command);
    // Whatever talks to other processes waits until the user sees a window: each of them
    // may have to be started first, by the bus or the desktop.
    const auto setUp = [this] { setUpAfterFirstFrame(); };
    new FirstFrame({m_main.get(), m_palette.get()}, setUp, this);
    return true;
}

void Program::setUpAfterFirstFrame() {
    if (m_ended) return;
    m_pastFirstFrame = true;
    // A copy started past the two-instances box leaves the hand-over to the first one. A
    // second start that came sooner retries until this listens.
    if (m_instance->isLocked()) {
        m_handOver = new HandOverServer(this);
        if (!m_handOver->listen(HandOverServer::defaultPath())) {
            delete m_handOver;
            m_handOver = nullptr;
        } else {
            // After a paste under way, as the shortcut's picker: it would take its focus.
            connect(m_handOver, &HandOverServer::commandReceived, this,
                    [this](Command command, const QByteArray& startupToken) {
                        m_desktop->delivery().whenIdle(
                            [this, command, startupToken] { carryOut(command, startupToken); });
                    });
        }
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        desktop::isWaylandSession(qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE")))
        sayOnce(
            QStringLiteral("picoran: X11 (XWayland) で動いています。顔文字の貼り付けは X11 の"
                           "ウィンドウにだけ届きます。"));
    m_desktop->start([this](desktop::PasteKeysWay way) {
        if (m_ended) return;
        const QString said = pasteKeysSaid(way);
        if (!said.isEmpty()) sayOnce(said);
        emit desktopStarted(way);
    });
    registerShortcut();
    emit pastFirstFrame();
}

void Program::sayOnce(const QString& line) {
    // Once a process: a test may start the program again and again.
    static QStringList said;
    if (said.contains(line)) return;
    said << line;
    say(line);
}

void Program::registerShortcut() {
    if (m_ended) return;
    const QKeyCombination chord = pickerChord();
    m_desktop->grabShortcut(
        chord,
        // A paste under way keeps the focus it is typing into: the picker comes after it.
        [this] { m_desktop->delivery().whenIdle([this] { carryOut(Command::Pick); }); },
        [this, chord](const desktop::ShortcutAnswer& answer) {
            if (m_ended) return;
            say(shortcutSaid(chord, answer, qgetenv("XDG_CURRENT_DESKTOP")));
            m_shortcutAnswer = answer;
            for (const auto& waiting : std::exchange(m_awaitingShortcut, {})) waiting(answer);
        });
}

void Program::carryOut(Command command, const QByteArray& startupToken) {
    if (m_ended) return;
    switch (command) {
        case Command::None:
            break;
        case Command::Palette:
            if (!m_palette->isVisible()) m_views->showBoth();
            m_palette->raise();
            m_palette->activateWindow();
            break;
        case Command::Pick:
            if (!m_picker) {
                m_picker =
                    std::make_unique<windows::Picker>(*m_editor, *m_slots, *m_history, *m_desktop);
                m_picker->setShortcut(pickerChord());
                connect(m_picker.get(), &windows::Picker::committedThroughInputMethod,
                        m_palette.get(), &windows::RemotePalette::afterInputMethod);
                // GNOME's own keybinding is offered where the desktop gave no chord.
                m_picker->setKeybindingOffer(
                    [this](QObject* context, std::function<void(bool)> done) {
                        auto answered = [context = QPointer<QObject>(context),
                                         done](const desktop::ShortcutAnswer& answer) {
                            if (context)
                                done(desktop::offersGnomeKeybinding(qgetenv("XDG_CURRENT_DESKTOP"),
                                                                    answer.grab));
                        };
                        if (m_shortcutAnswer)
                            QTimer::singleShot(0, context, [answered, answer = *m_shortcutAnswer] {
                                answered(answer);
                            });
                        else
                            m_awaitingShortcut.push_back(std::move(answered));
                    });
                m_pickerSearch = std::make_unique<windows::PickerSearch>(
                    *m_picker, *m_slots, *m_history, m_sentCounts, *m_userFaces, *m_store);
            }
            m_picker->open(startupToken);
            emit pickRequested();
            break;
    }
}

QKeyCombination Program::pickerChord() const {
    const auto stored = desktop::parseShortcut(m_store->read(
        Area::Picoran, keys::kPicker, keys::kShortcut, QLatin1String(desktop::kDefaultShortcut)));
    return stored ? *stored : *desktop::parseShortcut(QLatin1String(desktop::kDefaultShortcut));
}

void Program::saveSoon() {
    // Started once, not pushed back by each change: a steady stream of edits is still
    // written every kSaveDelayMs.
    if (!m_ended && !m_saveTimer.isActive()) m_saveTimer.start();
}

void Program::saveNow() {
    if (m_ended) return;
    // The face in the part boxes, without taking an undo snapshot.
    storeUserData(m_editor->currentKao());
    // Written with the data, so that after a run that never reached its end the next one is
    // no first run again, which would seed the defaults over the user's faces.
    m_store->writeDate(Area::Picoran, keys::kUser, keys::kInitDate, m_initDate);
    QString failed;
    if (m_store->sync(&failed)) {
        m_saveFailureShown = false;
        return;
    }
    // Once, not at every change: the store keeps the changes and tries again at the next.
    if (m_saveFailureShown) return;
    m_saveFailureShown = true;
    tellWhenIdle(QStringLiteral("設定を保存できませんでした。\n%1\n%2\n"
                                "次に変更したときに、もう一度保存します。")
                     .arg(failed, m_store->syncError()));
}

void Program::reportStoreAtStartUp() {
    for (const store::SettingsStore::KeptAside& aside : m_store->keptAside()) {
        const QString text = aside.keptAs.isEmpty()
                                 ? QStringLiteral(
                                       "設定ファイルを読み込めませんでした。\n%1\n"
                                       "このファイルには書き込みません。")
                                       .arg(aside.file)
                                 : QStringLiteral(
                                       "設定ファイルを読み込めませんでした。\n%1\n"
                                       "元のファイルは次の名前で残してあります。\n%2")
                                       .arg(aside.file, aside.keptAs);
        windows::prompts().message(shownWindow(), text, windows::Prompts::kOkExclamation,
                                   kao::appTitle());
    }
    const QString reason = m_store->checkWritable();
    if (reason.isEmpty()) return;
    // Said now, not first at the end when the session's changes are lost.
    m_saveFailureShown = true;
    windows::prompts().message(shownWindow(),
                               QStringLiteral("設定を保存できません。\n%1\n%2\n"
                                              "変更した設定は、次の起動には残りません。")
                                   .arg(m_store->fileName(Area::Picoran), reason),
                               windows::Prompts::kOkExclamation, kao::appTitle());
}

QWidget* Program::shownWindow() const {
    if (m_main->isVisible() || !m_palette->isVisible()) return m_main.get();
    return m_palette.get();
}

void Program::tellWhenIdle(const QString& text) {
    // Not in the middle of a press or a drag from the palette: the box waits for the button.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(kIdleLookMs, this, [this, text] { tellWhenIdle(text); });
        return;
    }
    if (m_ended) return;
    windows::prompts().message(shownWindow(), text, windows::Prompts::kOkExclamation,
                               kao::appTitle());
}

void Program::storeUserData(const kao::Kao& lastKao) {
    store::saveBuhinLists(*m_store, *m_editor);
    store::saveKaoSlots(*m_store, *m_slots);
    store::saveLastKao(*m_store, lastKao);
    store::saveFaceHistory(*m_store, *m_history);
    store::saveSentCounts(*m_store, m_sentCounts, m_history->faces());
}

void Program::shutDown() {
    if (m_ended) return;
    storeAll(Mode::Interactive);
    end(0);
}

void Program::storeQuietly() {
    if (m_ended) return;
    storeAll(Mode::Quiet);
    m_saveTimer.stop();
}

void Program::storeAll(Mode mode) {
    windows::MainSettings mainSettings(*m_store);
    mainSettings.setRCon(m_main->mnuRCon()->isChecked());
    mainSettings.setMenus({m_main->mnuMe()->isChecked(), m_main->mnuMimi()->isChecked(),
                           m_main->mnuSeiri()->isChecked()});
    if (m_main->isMinimized()) m_main->setWindowState(m_main->windowState() & ~Qt::WindowMinimized);
    mainSettings.setPlace(m_main->framePosition());
    m_editor->saveUndo();
    storeUserData(m_editor->lastKao());
    if (m_exchange) m_exchange->flush();
    m_dialogs->closeAbout();
    m_dialogs->closePartsEditor();
    m_dialogs->closeFile();
    if (mode == Mode::Interactive)
        m_palette->close();
    else
        m_palette->storeOptions();
    m_store->writeDate(Area::Picoran, keys::kUser, keys::kInitDate, m_initDate);
    m_store->write(Area::Common, keys::kPath, keys::kPicoran,
                   QCoreApplication::applicationDirPath());

    // The process ends right after this: make sure the settings reached the disk, and say so
    // when they did not instead of losing the session's changes silently.
    QString failed;
    if (!m_store->sync(&failed) && mode == Mode::Interactive) {
        windows::prompts().message(m_main.get(),
                                   QStringLiteral("設定を保存できませんでした。\n%1\n%2")
                                       .arg(failed, m_store->syncError()),
                                   windows::Prompts::kOkExclamation, kao::appTitle());
    }
}

void Program::end(int code) {
    m_ended = true;
    m_saveTimer.stop();
    // Nothing may run after the end: no close handling, no timer.
    m_main->blockSignals(true);
    m_palette->blockSignals(true);
    m_main->hide();
    m_palette->hide();
    if (m_picker && m_picker->window()) m_picker->window()->hide();
    m_exit(code);
}

}  // namespace app
