// SPDX-License-Identifier: MIT
// The whole program on a headless GNOME whose seat has never had a keyboard: GNOME before
// 46.1 then cancels every selection a client sets, since no client has the keyboard focus.
// The armed paste must say that the desktop refused the copy, in the log and on the palette,
// and send no keys, which would paste whatever was on the clipboard before.

#include <QDrag>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "desktops/desktopprobe.h"
#include "kao/kaoslots.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "wayland/waylandprobe.h"
#include "windows/drag/pastenotice.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 15000;
const QPoint kEmptyPlace(1180, 940);  // nothing is ever shown there
const QPoint kPalettePlace(700, 120);
const kao::Kao kFace{"", "(", "ｰ", "_", "ｰ", "#", ")", ""};

// The program's paste log, as it went by.
QStringList pasteLog;
QtMessageHandler passOn = nullptr;

void keepPasteLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && qstrcmp(context.category, "picoran.paste") == 0) pasteLog << text;
    passOn(type, context, text);
}

// The GNOME version's major and minor number, as one number (43.9: 4309).
int gnomeVersion() {
    QProcess shell;
    shell.start(u"gnome-shell"_s, {u"--version"_s});
    if (!shell.waitForFinished(kWaitMs)) return 0;
    const auto match = QRegularExpression(uR"((\d+)\.(\d+))"_s).match(shell.readAll());
    return match.hasMatch() ? match.captured(1).toInt() * 100 + match.captured(2).toInt() : 0;
}

}  // namespace

class TestRefusedCopy final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QCOMPARE(desktops::current(), desktops::Desktop::Gnome);
        if (gnomeVersion() >= 4601)
            QSKIP("GNOME 46.1 and later take a copy from a client without the keyboard focus");
        QLoggingCategory::setFilterRules(u"picoran.paste.debug=true"_s);
        passOn = qInstallMessageHandler(keepPasteLog);
    }
    void cleanupTestCase() {
        if (passOn) qInstallMessageHandler(passOn);
    }

    void theArmedPasteSaysTheCopyWasRefused() {
        // The pointer only: a key typed here would give the seat its keyboard.
        const std::unique_ptr<WaylandProbe> hand = desktops::hand();
        QVERIFY(hand->isReady());
        const QString fieldTitle = u"qt field"_s;
        PasteTargetProcess field(QStringLiteral(PASTE_TARGET), {u"--title"_s, fieldTitle});
        QVERIFY(field.window(kWaitMs) != 0);
        QVERIFY(desktops::place(fieldTitle, QPoint(60, 120)));
        const auto placed = desktops::window(fieldTitle);
        QVERIFY(placed);
        // The middle of the field, below the title bar Qt draws on GNOME.
        const QPoint inField = placed->rect.center() + QPoint(0, 12);

        fixture::FreshStoreFolder folder;
        store::SettingsStore().write(store::Area::Picoran, store::keys::kFormMain,
                                     store::keys::kRCon, "True");  // the palette shows
        app::Program program;
        program.setExitFunction([](int) {});
        QVERIFY(program.startUp());
        program.faceSlots().setSlot(0, kFace);
        program.faceSlots().refreshKaoButton(0);
        windows::RemotePalette& palette = program.palette();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QVERIFY(desktops::place(&palette, kPalettePlace));
        auto* button = palette.findChild<QPushButton*>(u"cmdKao(0)"_s);
        QTRY_COMPARE(button->text(), kao::concat(kFace));
        const QString face = kao::compose(kFace);

        // The first button events of a new input device may never arrive: clicked into the
        // field until it has the focus.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QVERIFY(hand->click(inField));
            if (desktops::waitFor(
                    [&](const desktops::Window& w) { return w.title == fieldTitle && w.focused; },
                    2000))
                break;
        }
        QVERIFY(desktops::dragFrom(*hand, button, kPalettePlace, kEmptyPlace,
                                   [&] { return palette.findChild<QDrag*>() != nullptr; }));
        QTRY_COMPARE_WITH_TIMEOUT(
            palette.toolTip(), windows::noticeToolTip(windows::PasteNotice::Armed, face), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive,
                                  kWaitMs);
        QVERIFY(hand->click(inField));

        const windows::PaletteTitle refused =
            windows::noticeTitle(windows::PasteNotice::Refused, face);
        QTRY_COMPARE_WITH_TIMEOUT(palette.toolTip(), refused.toolTip, kWaitMs);
        QCOMPARE(palette.title().full(), refused.full());
        // GNOME shows the title in Qt's own title bar, which has room for the short words.
        QVERIFY2(palette.windowTitle().endsWith(
                     palette.drawsOwnTitleBar() ? refused.shortWords.trimmed() : refused.words),
                 qPrintable(palette.windowTitle()));
        QVERIFY2(pasteLog.filter(u"the desktop refused the face on the clipboard"_s).size() == 1,
                 qPrintable(pasteLog.join(u'\n')));
        QVERIFY2(pasteLog.filter(u"another program"_s).isEmpty(), qPrintable(pasteLog.join(u'\n')));
        // Decided: no keys went, so no portal session asked GNOME's consent to send them.
        QCOMPARE(field.received(), QStringList());
        for (const desktops::Window& w : desktops::windows())
            QVERIFY2(!w.appId.contains(u"xdg-desktop-portal"_s), qPrintable(w.title));
    }
};

QTEST_MAIN(TestRefusedCopy)
#include "tst_refusedcopy.moc"
