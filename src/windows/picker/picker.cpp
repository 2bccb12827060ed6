// SPDX-License-Identifier: MIT
#include "windows/picker/picker.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>

#include "desktop/bus/appid.h"
#include "desktop/bus/desktopnotice.h"
#include "desktop/facedelivery.h"
#include "desktop/session/autostart.h"
#include "desktop/session/session.h"
#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "kao/kao.h"
#include "kao/kaoslots.h"
#include "windows/kit/prompts.h"
#include "windows/picker/pickermodel.h"
#include "windows/picker/pickerwindow.h"

namespace windows {

namespace {

using desktop::GnomeKeybindingFailure;

// Why GNOME's keybinding was not written, in the user's words.
QString gnomeKeybindingFailureText(const desktop::GnomeKeybindingResult& r) {
    const QString said = r.timedOut ? QStringLiteral("応答がありませんでした。") : r.detail;
    switch (r.failure) {
        case GnomeKeybindingFailure::NoFailure:
            break;
        case GnomeKeybindingFailure::Busy:
            return QStringLiteral("いま書いているところです。");
        case GnomeKeybindingFailure::NoCommand:
            return QStringLiteral(
                "gsettings コマンドが見つかりませんでした。GNOME の設定を書くのに使います"
                "（パッケージ libglib2.0-bin）。");
        case GnomeKeybindingFailure::NoAnswer:
            return QStringLiteral("GNOME の設定が %1 秒たっても答えませんでした。")
                .arg(desktop::GnomeKeybinding::kStepLimitMs / 1000);
        case GnomeKeybindingFailure::NoSettings:
            return QStringLiteral("GNOME のキーボード設定（%1）が見つかりませんでした。\n%2")
                .arg(r.subject, r.detail);
        case GnomeKeybindingFailure::ListUnreadable:
            return QStringLiteral(
                "いまのキーボードショートカットの一覧が読めなかったので、"
                "何も書き換えませんでした。");
        case GnomeKeybindingFailure::OtherUnreadable:
            return QStringLiteral(
                       "ほかのショートカット（%1）のキーが読めなかったので、"
                       "何も書き換えませんでした。\n%2")
                .arg(r.subject, said);
        case GnomeKeybindingFailure::KeyNotWritten:
            return QStringLiteral("%1 に %2 を書けませんでした。\n%3")
                .arg(r.settingsPath, r.subject, said);
        case GnomeKeybindingFailure::NotAdded:
            return QStringLiteral("キーボードショートカットの一覧に加えられませんでした。\n%1")
                .arg(r.detail);
    }
    return {};
}

QString gnomeKeybindingMissingText(desktop::GnomeKeybindingMissing missing) {
    return missing == desktop::GnomeKeybindingMissing::NoCommand
               ? QStringLiteral("gsettings コマンドがありません")
               : QStringLiteral("GNOME のキーボード設定がありません");
}

// A pick that could not be pasted waits on the clipboard: said outside our windows, which
// are gone by then.
desktop::DesktopNotice pasteByHandNotice(const QString& face) {
    const QString byHand = QStringLiteral("Ctrl+V で貼り付け");
    return {QStringLiteral("ピコラン顔文字"), face.trimmed(), byHand,
            QStringLiteral("picoran: %1 をコピーしました。%2").arg(face.trimmed(), byHand)};
}

}  // namespace

Picker::Picker(kao::FaceEditor& editor, kao::KaoSlots& faceSlots, kao::FaceHistory& history,
               desktop::Desktop& desktop, QObject* parent)
    : QObject(parent),
      m_editor(editor),
      m_slots(faceSlots),
      m_history(history),
      m_desktop(desktop),
      m_model(std::make_unique<PickerModel>()),
      m_shortcut(*desktop::parseShortcut(QLatin1String(desktop::kDefaultShortcut))) {}

Picker::~Picker() = default;

QString Picker::busyText() {
    return QStringLiteral("顔文字を選ぶ前に、この確認に答えてください。");
}

void Picker::open(const QByteArray& startupToken) {
    // A box of ours waits for an answer (an import asking before it goes on): a picker shown
    // now would take no keys. The box comes to the front instead and says why, without the
    // focus, so that keys meant for the picker (Esc) stay where the user typed and never
    // answer it.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        QToolTip::showText(box->mapToGlobal(QPoint(box->width() / 2, box->height())), busyText(),
                           box, {}, kBusyNoticeMs);
        emit refused();
        return;
    }
    if (!m_window) {
        m_window = std::make_unique<PickerWindow>(*m_model);
        connect(m_window.get(), &PickerWindow::picked, this, &Picker::picked);
        buildMenu();
    }
    if (m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // Before the picker takes the focus, or it would name the picker itself.
    m_target = m_desktop.delivery().noteTypingTarget();
    m_model->setCandidates(PickerModel::candidatesFrom(m_slots.faces(), m_history.faces()));
    std::optional<QPoint> pointer;
    if (desktop::windowPlacesKnown(QGuiApplication::platformName())) pointer = QCursor::pos();
    m_window->prepareNativeWindow();
    m_desktop.showWithFocus(m_window->windowHandle(), startupToken,
                            [this, pointer] { m_window->popUp(pointer); });
    emit opened();
}

void Picker::buildMenu() {
    QMenu* menu = m_window->menu();
    QAction* atLogin = menu->addAction(QStringLiteral("ログイン時に起動"));
    atLogin->setObjectName(QStringLiteral("pickerAtLogin"));
    atLogin->setCheckable(true);
    connect(menu, &QMenu::aboutToShow, atLogin,
            [this, atLogin] { atLogin->setChecked(autostart().isOn()); });
    connect(atLogin, &QAction::triggered, this, [this, atLogin](bool on) {
        const desktop::Autostart entry = autostart();
        if (!entry.setOn(on)) {
            atLogin->setChecked(!on);
            prompts().message(m_window.get(),
                              QStringLiteral("ログイン時に起動する設定を書けませんでした。\n%1")
                                  .arg(entry.entryPath()),
                              Prompts::kOkExclamation, kao::appTitle());
        }
    });
    addGnomeKeybindingCommand();
}

void Picker::addGnomeKeybindingCommand() {
    QAction* command =
        m_window->menu()->addAction(QStringLiteral("GNOME のショートカットに登録..."));
    command->setObjectName(QStringLiteral("pickerGnomeShortcut"));
    // Shown once the desktop has said it needs our own keybinding.
    command->setVisible(false);
    m_gnomeKeybinding = new desktop::GnomeKeybinding(this);
    connect(command, &QAction::triggered, this, [this, command] {
        // One write at a time; the command comes back when its answer has been shown.
        command->setEnabled(false);
        writeGnomeKeybinding([command = QPointer<QAction>(command)] {
            if (command) command->setEnabled(true);
        });
    });
    if (!m_keybindingOffer) return;
    QPointer<QAction> shown(command);
    m_keybindingOffer(command, [this, shown](bool offered) {
        if (!offered || !shown) return;
        m_gnomeKeybinding->probe([shown](std::optional<desktop::GnomeKeybindingMissing> missing) {
            if (!shown) return;
            shown->setVisible(true);
            if (missing) {
                shown->setEnabled(false);
                shown->setText(QStringLiteral("GNOME のショートカットに登録（%1）")
                                   .arg(gnomeKeybindingMissingText(*missing)));
            }
        });
    });
}

void Picker::writeGnomeKeybinding(std::function<void()> answered) {
    const QString executable =
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("picoran"));
    desktop::GnomeKeybindingEntry entry;
    entry.name = QStringLiteral("顔文字を選ぶ");
    entry.command = desktop::pickCommand(
        executable, found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath(),
        QFileInfo(QDir::homePath()).canonicalFilePath());
    entry.binding = desktop::gnomeBinding(m_shortcut);
    writeGnomeKeybinding(entry, std::move(answered));
}

void Picker::writeGnomeKeybinding(const desktop::GnomeKeybindingEntry& entry,
                                  std::function<void()> answered) {
    const QString chord = desktop::shortcutText(m_shortcut);
    m_gnomeKeybinding->write(entry, [this, entry, chord,
                                     answered](const desktop::GnomeKeybindingResult& r) {
        QWidget* parent = m_window && m_window->isVisible() ? m_window.get() : nullptr;
        if (r.clash) {
            // Two bindings on one chord: GNOME would run only one of them, and not say which.
            const QString other = r.clash->name.isEmpty()
                                      ? QStringLiteral("（名前なし）")
                                      : QStringLiteral("「%1」").arg(r.clash->name);
            const int choice = prompts().choose(
                parent,
                QStringLiteral("%1 は、GNOME のショートカット%2がすでに使っています。\n"
                               "コマンド: %3\n\n"
                               "「%4」をキーなしで登録して、キーは GNOME の「設定」の"
                               "「キーボード」で選べます。")
                    .arg(chord, other, r.clash->command, entry.name),
                kao::appTitle(), {QStringLiteral("キーなしで登録"), QStringLiteral("キャンセル")},
                1, 1);
            if (choice != 0) {
                answered();
                return;
            }
            desktop::GnomeKeybindingEntry keyless = entry;
            keyless.binding.clear();
            writeGnomeKeybinding(keyless, answered);
            return;
        }
        if (!r.written) {
            prompts().message(parent,
                              QStringLiteral("GNOME のショートカットに登録できませんでした。\n\n%1")
                                  .arg(gnomeKeybindingFailureText(r)),
                              Prompts::kOkExclamation, kao::appTitle());
            answered();
            return;
        }
        const QString keys = entry.binding.isEmpty()
                                 ? QStringLiteral(
                                       "なし（GNOME の「設定」の「キーボード」で"
                                       "選んでください）")
                                 : chord;
        prompts().message(
            parent,
            QStringLiteral("GNOME のショートカットに%1しました。\n\n"
                           "キー: %2\n"
                           "コマンド: %3\n"
                           "設定の場所: %4\n\n"
                           "変えるときや消すときは、GNOME の「設定」の「キーボード」から"
                           "どうぞ。")
                .arg(r.added ? QStringLiteral("登録") : QStringLiteral("登録し直"), keys,
                     entry.command, r.settingsPath),
            Prompts::kOkInformation, kao::appTitle());
        answered();
    });
}

desktop::Autostart Picker::autostart() const {
    return desktop::Autostart(desktop::ownAppId(), QCoreApplication::applicationFilePath());
}

void Picker::picked(int row) {
    const PickerEntry entry = m_model->entry(row);
    // Through the input method the face goes straight into the field, and the clipboard
    // stays as the user had it.
    desktop::FaceDelivery& delivery = m_desktop.delivery();
    // One form, whatever the face came from: as the list shows it, without the spaces around
    // a face composed in the part boxes. It goes into text being typed, where the user spaces
    // it, and the library's and the input method's faces have none.
    if (entry.source == PickerEntry::Source::Slot) {
        // As a press on a face button: the undo snapshot, then the slot in the part boxes.
        m_editor.saveUndo();
        m_editor.setKao(m_slots.slot(entry.slot));
    }
    m_editor.editGousei(entry.face.trimmed());
    const bool onClipboard = delivery.needsClipboardForPick();
    m_editor.copyGousei(onClipboard);
    m_window->closeAfterPick();
    if (!m_editor.isCopied()) return;  // refused, and the bell said so
    const QString face = m_editor.gousei();
    desktop::DeliveryRequest request;
    request.gesture = desktop::Gesture::TypingTarget;
    request.face = face;
    request.target = m_target;
    request.onClipboard = onClipboard;
    QPointer<Picker> self(this);
    delivery.deliver(request, [self, face](const desktop::DeliveryAnswer& answer) {
        if (!self) return;
        switch (answer.outcome) {
            case desktop::DeliveryOutcome::Committed:
                emit self->committedThroughInputMethod(face, answer.program);
                emit self->pickDelivered(true);
                return;
            case desktop::DeliveryOutcome::Pasted:
                emit self->pickDelivered(true);
                return;
            default:
                desktop::showDesktopNotice(pasteByHandNotice(face));
                emit self->pickDelivered(false);
                return;
        }
    });
}

}  // namespace windows
