// SPDX-License-Identifier: MIT
#include "windows/viewmodes.h"

#include <QAction>
#include <QPushButton>

#include "kao/kao.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "windows/dialogs/dialogs.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/settings/mainsettings.h"

namespace windows {

using store::Area;
namespace keys = store::keys;

ViewModes::ViewModes(MainWindow& main, RemotePalette& palette, Dialogs& dialogs,
                     store::SettingsStore& store, QObject* parent)
    : QObject(parent), m_main(main), m_palette(palette), m_dialogs(dialogs), m_store(store) {
    connect(m_main.mnuMain(), &QAction::triggered, this, &ViewModes::hideMainCommand);
    connect(m_main.cmdMain(), &QPushButton::clicked, this, &ViewModes::hideMainCommand);
    // The menu item inverts its own check mark; the button inverts it here.
    connect(m_main.mnuRCon(), &QAction::triggered, this, &ViewModes::rconCommand);
    connect(m_main.cmdRCon(), &QPushButton::clicked, this, [this] {
        m_main.mnuRCon()->setChecked(!m_main.mnuRCon()->isChecked());
        rconCommand();
    });
    connect(m_palette.mnuRcon(), &QAction::triggered, this, [this] {
        m_main.mnuRCon()->setChecked(false);
        showMainOnly();
    });
    connect(m_palette.mnuMain(), &QAction::triggered, this, &ViewModes::paletteMainCommand);
    connect(&m_palette, &RemotePalette::closeRefused, this, [this] {
        showMainOnly();
        m_main.mnuRCon()->setChecked(false);
    });

    connect(&m_palette, &RemotePalette::faceHeld, &m_main,
            [this](bool held) { m_main.setDragHandleVisible(!held); });
    connect(&m_main, &MainWindow::faceDelivered, &m_palette, &RemotePalette::showDelivery);
}

namespace {
// Showing a window that is already open brings it forward.
void present(QWidget& window) {
    window.show();
    window.raise();
}
}  // namespace

void ViewModes::showMainOnly() {
    m_palette.turnTopmostOff();
    m_palette.hide();
    // The height before the show: see RemotePalette::setVisible().
    m_main.setCompact(false);
    present(m_main);
}

void ViewModes::showBoth() {
    present(m_palette);
    m_main.setCompact(true);
    present(m_main);
}

void ViewModes::showRConOnly() {
    present(m_palette);
    m_main.hide();
    m_main.setCompact(false);
}

void ViewModes::show(Mode mode) {
    switch (mode) {
        case Mode::MainOnly:
            showMainOnly();
            break;
        case Mode::Both:
            showBoth();
            break;
        case Mode::RConOnly:
            showRConOnly();
            break;
    }
}

void ViewModes::hideMainCommand() {
    m_palette.mnuMain()->setChecked(false);
    showRConOnly();
}

void ViewModes::rconCommand() {
    if (!m_main.mnuRCon()->isChecked()) {
        showMainOnly();
        return;
    }
    showBoth();
    for (int k = 0; k < kao::kSlots; ++k) m_palette.setCaption(k, m_main.faceCaption(k));
}

void ViewModes::paletteMainCommand() {
    // The menu item has already inverted its check mark.
    if (m_palette.mnuMain()->isChecked()) {
        showBoth();
    } else {
        m_dialogs.closePartsEditor();
        showRConOnly();
    }
}

ProvisionalView provisionalViewFor(const QString& mmain) {
    if (mmain == QLatin1String("False")) return {ViewModes::Mode::RConOnly, true};
    if (mmain == QLatin1String("True")) return {ViewModes::Mode::Both, false};
    return {};
}

SettledView settledViewFor(bool rcon, bool mmain) {
    SettledView view;
    view.storeMMain = !rcon && !mmain;
    view.mmain = mmain || view.storeMMain;
    view.mode = !rcon        ? ViewModes::Mode::MainOnly
                : view.mmain ? ViewModes::Mode::Both
                             : ViewModes::Mode::RConOnly;
    return view;
}

void ViewModes::provisionalView() {
    const ProvisionalView view = provisionalViewFor(
        m_store.read(Area::Picoran, keys::kFormRCon, keys::kMMain, QStringLiteral("True")));
    m_provisional = view.mode;
    if (view.storeRCon) MainSettings(m_store).setRCon(true);
}

ViewModes::Mode ViewModes::settleView() {
    const bool rcon = MainSettings(m_store).rcon();
    const SettledView view =
        settledViewFor(rcon, m_store.readBool(Area::Picoran, keys::kFormRCon, keys::kMMain, true));
    if (view.storeMMain) m_store.writeBool(Area::Picoran, keys::kFormRCon, keys::kMMain, true);
    m_main.mnuRCon()->setChecked(rcon);
    m_palette.mnuMain()->setChecked(view.mmain);
    show(view.mode);
    return view.mode;
}

}  // namespace windows
