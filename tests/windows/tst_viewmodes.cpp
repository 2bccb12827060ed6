// SPDX-License-Identifier: MIT
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "windows/quietgrabs.h"
#include "windows/windowfixture.h"

using store::Area;
namespace keys = store::keys;

namespace {

enum class Mode { MainOnly, Both, PaletteOnly, Nothing };

Mode modeOf(const fixture::Windows& w) {
    const bool main = w.main->isVisible(), palette = w.palette->isVisible();
    if (main && !palette && !w.main->isCompact()) return Mode::MainOnly;
    if (main && palette && w.main->isCompact()) return Mode::Both;
    if (!main && palette && !w.main->isCompact()) return Mode::PaletteOnly;
    return main || palette ? Mode(-1) : Mode::Nothing;
}

void enter(fixture::Windows& w, Mode mode) {
    const bool rcon = mode != Mode::MainOnly, mmain = mode != Mode::PaletteOnly;
    w.main->mnuRCon()->setChecked(rcon);
    w.palette->mnuMain()->setChecked(mmain);
    if (mode == Mode::MainOnly) w.views->showMainOnly();
    if (mode == Mode::Both) w.views->showBoth();
    if (mode == Mode::PaletteOnly) w.views->showRConOnly();
}

}  // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(std::optional<windows::ViewModes::Mode>)
Q_DECLARE_METATYPE(windows::ViewModes::Mode)

class TestViewModes final : public QObject {
    Q_OBJECT
  private slots:
    void commands_data() {
        QTest::addColumn<Mode>("from");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Mode>("to");
        QTest::addColumn<bool>("rcon");
        QTest::addColumn<bool>("mmain");
        QTest::newRow("main menu hides the full main window")
            << Mode::MainOnly << "main"
            << "mnuMain" << Mode::PaletteOnly << false << false;
        QTest::newRow("main button hides the compact main window")
            << Mode::Both << "main"
            << "cmdMain" << Mode::PaletteOnly << true << false;
        QTest::newRow("palette menu item turns the palette on")
            << Mode::MainOnly << "main"
            << "mnuRCon" << Mode::Both << true << true;
        QTest::newRow("palette button turns the palette off")
            << Mode::Both << "main"
            << "cmdRCon" << Mode::MainOnly << false << true;
        QTest::newRow("palette button turns the palette on")
            << Mode::MainOnly << "main"
            << "cmdRCon" << Mode::Both << true << true;
        QTest::newRow("palette's own item hides it")
            << Mode::Both << "palette"
            << "mnuRcon" << Mode::MainOnly << false << true;
        QTest::newRow("palette's own item from palette only")
            << Mode::PaletteOnly << "palette"
            << "mnuRcon" << Mode::MainOnly << false << false;
        QTest::newRow("palette shows the main window again")
            << Mode::PaletteOnly << "palette"
            << "mnuMain" << Mode::Both << true << true;
        QTest::newRow("palette hides the main window")
            << Mode::Both << "palette"
            << "mnuMain" << Mode::PaletteOnly << true << false;
    }
    void commands() {
        QFETCH(Mode, from);
        QFETCH(QString, window);
        QFETCH(QString, command);
        QFETCH(Mode, to);
        QFETCH(bool, rcon);
        QFETCH(bool, mmain);
        fixture::Windows w;
        enter(w, from);
        QCOMPARE(modeOf(w), from);
        QWidget* owner = window == "main" ? static_cast<QWidget*>(w.main.get()) : w.palette.get();
        if (auto* button = owner->findChild<QPushButton*>(command))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            owner->findChild<QAction*>(command)->trigger();
        QCOMPARE(modeOf(w), to);
        QCOMPARE(w.main->mnuRCon()->isChecked(), rcon);
        QCOMPARE(w.palette->mnuMain()->isChecked(), mmain);
    }

    void turningThePaletteOnCopiesTheCaptions() {
        fixture::Windows w;
        w.setSlot(3, {"", "(", "^", "o", "^", "", ")", ""});
        for (int k = 0; k < 16; ++k) w.palette->setCaption(k, "stale");
        enter(w, Mode::MainOnly);
        w.main->mnuRCon()->trigger();
        for (int k = 0; k < 16; ++k) QCOMPARE(w.palette->caption(k), w.main->faceCaption(k));
        QCOMPARE(w.palette->caption(3), QStringLiteral("(^o^)"));
    }

    void mainOnlyTurnsAlwaysOnTopOff() {
        fixture::Windows w;
        enter(w, Mode::Both);
        w.palette->mnuPopTop()->trigger();
        QVERIFY(w.palette->tmrTop()->isActive());
        w.views->showMainOnly();
        QVERIFY(!w.palette->mnuPopTop()->isChecked());
        QVERIFY(!w.palette->tmrTop()->isActive());
        QCOMPARE(w.desktop.topmost, QList<bool>{false});
    }

    void provisionalView_data() {
        QTest::addColumn<QString>("mmain");
        QTest::addColumn<std::optional<windows::ViewModes::Mode>>("mode");
        QTest::addColumn<QString>("rcon");
        using M = windows::ViewModes::Mode;
        QTest::newRow("missing") << "" << std::optional(M::Both) << "missing";
        QTest::newRow("True") << "True" << std::optional(M::Both) << "missing";
        QTest::newRow("False") << "False" << std::optional(M::RConOnly) << "True";
        QTest::newRow("other text") << "true" << std::optional<M>() << "missing";
    }
    void provisionalView() {
        QFETCH(QString, mmain);
        QFETCH(std::optional<windows::ViewModes::Mode>, mode);
        QFETCH(QString, rcon);
        fixture::Windows w;
        if (!mmain.isEmpty()) w.store->write(Area::Picoran, keys::kFormRCon, keys::kMMain, mmain);
        w.views->provisionalView();
        QCOMPARE(w.views->provisionalMode(), mode);
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormMain, keys::kRCon, "missing"), rcon);
        // Nothing is shown before the settlement.
        QCOMPARE(modeOf(w), Mode::Nothing);
    }

    void settlement_data() {
        QTest::addColumn<QString>("rcon");
        QTest::addColumn<QString>("mmain");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("mmainAfter");
        QTest::newRow("fresh store") << ""
                                     << "" << Mode::MainOnly << "True";
        QTest::newRow("palette off") << "False"
                                     << "True" << Mode::MainOnly << "True";
        QTest::newRow("both on") << "True"
                                 << "True" << Mode::Both << "True";
        QTest::newRow("main off") << "True"
                                  << "False" << Mode::PaletteOnly << "False";
        QTest::newRow("both off is repaired") << "False"
                                              << "False" << Mode::MainOnly << "True";
    }
    void settlement() {
        QFETCH(QString, rcon);
        QFETCH(QString, mmain);
        QFETCH(Mode, mode);
        QFETCH(QString, mmainAfter);
        fixture::Windows w;
        if (!rcon.isEmpty()) w.store->write(Area::Picoran, keys::kFormMain, keys::kRCon, rcon);
        if (!mmain.isEmpty()) w.store->write(Area::Picoran, keys::kFormRCon, keys::kMMain, mmain);
        w.views->settleView();
        QCOMPARE(modeOf(w), mode);
        QCOMPARE(w.main->mnuRCon()->isChecked(), rcon == "True");
        QCOMPARE(w.palette->mnuMain()->isChecked(), mmainAfter == "True");
        // Only the combination that would hide both windows is written back.
        if (rcon != "True" && mmain == "False")
            QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kMMain, ""), mmainAfter);
    }

    // The decisions alone, over every stored text and pair the windows above are tried with
    // and the ones a hand-edited store may hold.
    void provisionalViewFor_data() {
        QTest::addColumn<QString>("mmain");
        QTest::addColumn<std::optional<windows::ViewModes::Mode>>("mode");
        QTest::addColumn<bool>("storeRCon");
        using M = windows::ViewModes::Mode;
        QTest::newRow("True: both") << "True" << std::optional(M::Both) << false;
        QTest::newRow("False: the palette alone, stored as rcon")
            << "False" << std::optional(M::RConOnly) << true;
        QTest::newRow("lower case is no stored word") << "false" << std::optional<M>() << false;
        QTest::newRow("a number is none either") << "0" << std::optional<M>() << false;
        QTest::newRow("nothing") << "" << std::optional<M>() << false;
    }
    void provisionalViewFor() {
        QFETCH(QString, mmain);
        QFETCH(std::optional<windows::ViewModes::Mode>, mode);
        QFETCH(bool, storeRCon);
        const windows::ProvisionalView view = windows::provisionalViewFor(mmain);
        QCOMPARE(view.mode, mode);
        QCOMPARE(view.storeRCon, storeRCon);
    }

    void settledViewFor_data() {
        QTest::addColumn<bool>("rcon");
        QTest::addColumn<bool>("mmain");
        QTest::addColumn<windows::ViewModes::Mode>("mode");
        QTest::addColumn<bool>("storeMMain");
        using M = windows::ViewModes::Mode;
        QTest::newRow("palette off") << false << true << M::MainOnly << false;
        QTest::newRow("both on") << true << true << M::Both << false;
        QTest::newRow("main off") << true << false << M::RConOnly << false;
        QTest::newRow("both off: the main window comes back")
            << false << false << M::MainOnly << true;
    }
    void settledViewFor() {
        QFETCH(bool, rcon);
        QFETCH(bool, mmain);
        QFETCH(windows::ViewModes::Mode, mode);
        QFETCH(bool, storeMMain);
        const windows::SettledView view = windows::settledViewFor(rcon, mmain);
        QCOMPARE(view.mode, mode);
        QCOMPARE(view.storeMMain, storeMMain);
        QVERIFY(view.mmain || view.mode == windows::ViewModes::Mode::RConOnly);
        QCOMPARE(view.mmain, mmain || storeMMain);
    }
};

FIXTURE_TEST_MAIN(TestViewModes)
#include "tst_viewmodes.moc"
