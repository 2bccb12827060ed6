// SPDX-License-Identifier: MIT
#include "windows/remote/remotepalette.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <utility>

#include "desktop/desktop.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "windows/dialogs/dialogs.h"
#include "windows/drag/dragicon.h"
#include "windows/drag/facebutton.h"
#include "windows/drag/facedrag.h"
#include "windows/drag/pastearming.h"
#include "windows/drag/pastechoice.h"
#include "windows/kit/fonts.h"
#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"
#include "windows/remote/palettegrid.h"
#include "windows/settings/pastetarget.h"

namespace windows {

namespace {

using store::Area;
namespace keys = store::keys;

constexpr int kDefaultColumns = 4;
constexpr int kDefaultFontPt = 10;
constexpr std::initializer_list<int> kColumnChoices{1, 2, 4, 8};
constexpr std::initializer_list<int> kFontChoices{6, 10, 14};

PaletteTitle titleText() {
    return {{}, QStringLiteral("ﾘﾓｺﾝ ") + kao::appTitle(), QStringLiteral("ﾘﾓｺﾝ"), {}};
}

// Qt's own title bar centres the title over the whole frame and cuts it this far from the
// frame's right edge, at its three buttons: only as much as fits on both sides of the middle
// is seen whole.
constexpr int kQtTitleButtonsPx = 77;
constexpr int kQtTitlePx = 14;

// Twips, rounded to the nearest integer, of a length in pixels.
int twipsOf(int pixels) {
    return int(std::lround(twips(pixels)));
}

}  // namespace

RemotePalette::RemotePalette(PasteTarget& pasteTarget, kao::FaceEditor& editor,
                             kao::KaoSlots& faceSlots, Dialogs& dialogs, desktop::Desktop& desktop,
                             store::SettingsStore& store, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      m_pasteTarget(pasteTarget),
      m_editor(editor),
      m_slots(faceSlots),
      m_dialogs(dialogs),
      m_desktop(desktop),
      m_store(store) {
    setObjectName(QStringLiteral("frmRCon"));
    // A notice's sentence is wanted most right after a paste elsewhere, with another window
    // active; Qt shows tooltips only in the active window unless told so.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    m_font = terminalFont(7.5);
    m_client->setFont(m_font);

    for (int k = 0; k < kButtons; ++k) {
        auto* b = new FaceButton(k, m_client);
        m_captions[k] = m_slots.caption(k);
        b->setText(m_captions[k]);
        connect(b, &FaceButton::mouseDown, this, &RemotePalette::faceDown);
        connect(b, &FaceButton::mouseUp, this,
                [this](int index, int, QPoint at) { faceUp(index, at); });
        connect(b, &FaceButton::dragRequested, this, &RemotePalette::faceDragged);
        m_kao[k] = b;
    }
    m_faceDrag = new FaceDrag(m_desktop, this);
    m_arming = new PasteArming(m_desktop, {}, this);
    connect(m_arming, &PasteArming::titleRequested, this, &RemotePalette::showTitle);
    connect(m_faceDrag, &FaceDrag::delivered, this, &RemotePalette::showDelivery);
    connect(&m_slots, &kao::KaoSlots::captionChanged, this, &RemotePalette::setCaption);
    connect(&m_slots, &kao::KaoSlots::remeasureRequested, this, &RemotePalette::measureButtons);
    connect(&editor, &kao::FaceEditor::faceCopied, this, [this](const QString& face) {
        m_arming->disarm();
        showNotice(PasteNotice::Face, face);
    });

    m_tmrInit = new QTimer(this);
    m_tmrInit->setObjectName(QStringLiteral("tmrInit"));
    m_tmrTop = new QTimer(this);
    m_tmrTop->setObjectName(QStringLiteral("tmrTop"));
    connect(m_tmrTop, &QTimer::timeout, this,
            [this] { m_desktop.setTopmost(windowHandle(), true); });
    buildMenus();

    // Load.
    showTitle(titleText());
    m_fontPt =
        m_store.readInt(Area::Picoran, keys::kFormRCon, keys::kFont, kDefaultFontPt, kFontChoices);
    m_mnuPopFont[m_fontPt]->setChecked(true);
    m_clm = m_store.readInt(Area::Picoran, keys::kFormRCon, keys::kClm, kDefaultColumns,
                            kColumnChoices);
    m_mnuPopClm[m_clm]->setChecked(true);
    arrangeButtons();
    placeWindow(*this, m_store, QLatin1String(keys::kFormRCon), 1, 3);
    // The default place depends on the window's size, which is only known once the buttons
    // are measured.
    m_defaultPlace = m_store.read(Area::Picoran, keys::kFormRCon, keys::kTop, {}).isEmpty() ||
                     m_store.read(Area::Picoran, keys::kFormRCon, keys::kLeft, {}).isEmpty();
    if (m_store.readBool(Area::Picoran, keys::kFormRCon, keys::kPos, false)) {
        m_mnuPopTop->setChecked(true);
        m_tmrTop->start(1000);
    }

    // Lays the palette out as soon as the program idles after start-up, once.
    m_tmrInit->setSingleShot(true);
    connect(m_tmrInit, &QTimer::timeout, this, &RemotePalette::initTick);
    m_tmrInit->start(1);
}

void RemotePalette::initTick() {
    m_tmrInit->stop();
    // Hidden, as in the default view, the palette waits until it is shown or its place is
    // stored: measuring sixteen faces is start-up work for a window nobody sees yet.
    if (isVisible()) layOutFirst();
}

void RemotePalette::layOutFirst() {
    m_tmrInit->stop();
    if (!m_firstLayoutDue) return;
    m_firstLayoutDue = false;
    measureButtons();
    chooseColumns(m_clm);
    if (m_defaultPlace && !isVisible())
        placeWindow(*this, m_store, QLatin1String(keys::kFormRCon), 1, 3);
    m_defaultPlace = false;
}

void RemotePalette::setVisible(bool visible) {
    // A top-level window resized after it was created but before the window manager framed
    // it moves by its title bar's height on X11; the first layout must come before the show.
    if (visible) layOutFirst();
    QMainWindow::setVisible(visible);
}

RemotePalette::~RemotePalette() = default;

void RemotePalette::buildMenus() {
    QMenu* pop = menuBar()->addMenu(QStringLiteral("メニュー(&M)"));
    pop->setObjectName(QStringLiteral("mnuPop"));
    auto add = [](QMenu* menu, const QString& name, const QString& caption, bool checkable) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    };

    QMenu* file = pop->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    const std::array<std::tuple<const char*, const char*, FileCommand>, 4> fileItems{{
        {"mnuNew", "新規作成(&N)...", FileCommand::New},
        {"mnuOpen", "読込(&O)...", FileCommand::Open},
        {"mnuSave", "保存(&S)...", FileCommand::Save},
        {"mnuPartSave", "一部保存(&P)...", FileCommand::PartSave},
    }};
    for (const auto& [name, caption, command] : fileItems) {
        const FileCommand c = command;
        connect(add(file, QLatin1String(name), QString::fromUtf8(caption), false),
                &QAction::triggered, this, [this, c] { m_dialogs.showFile(c); });
    }
    m_mnuRcon = add(pop, QStringLiteral("mnuRcon"), QStringLiteral("リモコン(非)表示(&R)"), false);
    m_mnuMain = add(pop, QStringLiteral("mnuMain"), QStringLiteral("メイン画面表示(&M)..."), true);
    pop->addSeparator();

    QMenu* layout = pop->addMenu(QStringLiteral("ボタン配置(&L)"));
    layout->setObjectName(QStringLiteral("mnuPopLayout"));
    const std::array<std::pair<int, const char*>, 4> layouts{
        {{1, " 1 x 16 (&1)"}, {2, " 2 x  8 (&2)"}, {4, " 4 x  4 (&4)"}, {8, " 8 x  2 (&8)"}}};
    for (const auto& [n, caption] : layouts) {
        const int columns = n;
        m_mnuPopClm[n] =
            add(layout, QStringLiteral("mnuPopClm(%1)").arg(n), QString::fromUtf8(caption), true);
        connect(m_mnuPopClm[n], &QAction::triggered, this,
                [this, columns] { chooseColumns(columns); });
    }

    QMenu* size = pop->addMenu(QStringLiteral("ボタン(文字)サイズ(&S)"));
    size->setObjectName(QStringLiteral("mnuPopSize"));
    const std::array<std::pair<int, const char*>, 3> sizes{
        {{6, " 6pt. (&S)"}, {10, "10pt. (&M)"}, {14, "14pt. (&L)"}}};
    for (const auto& [n, caption] : sizes) {
        const int points = n;
        m_mnuPopFont[n] =
            add(size, QStringLiteral("MnuPopFont(%1)").arg(n), QString::fromUtf8(caption), true);
        connect(m_mnuPopFont[n], &QAction::triggered, this,
                [this, points] { chooseFontSize(points); });
    }

    m_mnuPopTop = add(pop, QStringLiteral("mnuPopTop"), QStringLiteral("常時前面(&T)"), true);
    connect(m_mnuPopTop, &QAction::triggered, this, &RemotePalette::topClicked);
    pop->addSeparator();
    connect(add(pop, QStringLiteral("mnuHelp"), QStringLiteral("ヘルプ トピックの検索(&H)"), false),
            &QAction::triggered, this, [this] { m_dialogs.openHelp(); });
    pop->addSeparator();
    connect(add(pop, QStringLiteral("mnuClose"), QStringLiteral("ピコラン顔文字の終了(&X)"), false),
            &QAction::triggered, this, &RemotePalette::shutdownRequested);
}

void RemotePalette::measureButtons() {
    m_font.setPointSizeF(m_fontPt);
    m_client->setFont(m_font);
    const QFontMetrics metrics(m_font);
    int w = 0, h = 0;
    for (const QString& caption : m_captions) {
        w = std::max(w, twipsOf(metrics.horizontalAdvance(caption)));
        h = std::max(h, twipsOf(metrics.height()));
    }
    const QFont buttonFont = terminalFont(m_fontPt);
    for (FaceButton* b : m_kao) b->setFont(buttonFont);
    const QSize button = paletteButtonSize(w, h);
    m_btnWidth = button.width();
    m_btnHeight = button.height();
    arrangeButtons();
}

int RemotePalette::cellWidth() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    std::optional<int> room;
    if (s) {
        const QMargins frame = frameMargins(*this);
        room = s->availableGeometry().width() - frame.left() - frame.right();
    }
    return paletteCellWidth(m_btnWidth, m_clm, room);
}

PaletteGrid RemotePalette::computeGrid() {
    const PaletteGrid grid = paletteGrid(m_clm, cellWidth(), m_btnHeight,
                                         {kMarginLeft, kMarginRight, kMarginTop, kMarginBottom});
    m_btnLeft = grid.left;
    m_btnTop = grid.top;
    return grid;
}

void RemotePalette::arrangeButtons() {
    const PaletteGrid grid = computeGrid();
    const int cell = cellWidth();
    for (int k = 0; k < kButtons; ++k) {
        m_kao[k]->setGeometry(twipsRect(m_btnLeft[k], m_btnTop[k], cell, m_btnHeight));
        showCaption(k, cell);
    }
    // However narrow the grid, the menu keeps its caption instead of collapsing into the
    // menu bar's extension button.
    const int width = std::max(px(grid.size.width()), menuBar()->sizeHint().width());
    const int height = px(grid.size.height());
    const int bar = menuBar()->heightForWidth(width);
    setFixedSize(width, height + (bar > 0 ? bar : menuBar()->sizeHint().height()));
    // Grown by a layout, a size or new captions, the window stays where the user can reach it.
    keepReachable(*this);
}

void RemotePalette::showCaption(int k, int cell) {
    FaceButton* b = m_kao[k];
    const QString& caption = m_captions[k];
    // Only buttons narrowed to fit the screen elide; otherwise the caption shows as it is.
    if (cell >= m_btnWidth) {
        b->setText(caption);
        return;
    }
    const int room = std::max(px(cell - 180), 0);
    const QFontMetrics metrics(b->font());
    b->setText(metrics.horizontalAdvance(caption) <= room
                   ? caption
                   : metrics.elidedText(caption, Qt::ElideRight, room));
}

void RemotePalette::chooseColumns(int columns) {
    m_mnuPopClm[m_clm]->setChecked(false);
    m_clm = columns;
    m_mnuPopClm[m_clm]->setChecked(true);
    arrangeButtons();
}

void RemotePalette::chooseFontSize(int points) {
    m_mnuPopFont[m_fontPt]->setChecked(false);
    m_fontPt = points;
    m_mnuPopFont[m_fontPt]->setChecked(true);
    measureButtons();
}

void RemotePalette::setCaption(int k, const QString& caption) {
    m_captions.at(k) = caption;
    showCaption(k, cellWidth());
}

QString RemotePalette::caption(int k) const {
    return m_captions.at(k);
}

void RemotePalette::topClicked() {
    // The action has already inverted its check mark.
    if (m_mnuPopTop->isChecked()) {
        m_tmrTop->start(1000);
        // Said once: the check mark stays, and a later desktop session may keep it on top.
        if (!m_desktop.keepsOnTop() && !std::exchange(m_toldNoTopmost, true))
            showTitle({{},
                       QStringLiteral("このデスクトップでは常時前面にできません"),
                       QStringLiteral("×常時前面"),
                       {}});
    } else {
        m_tmrTop->stop();
        m_desktop.setTopmost(windowHandle(), false);
    }
}

void RemotePalette::turnTopmostOff() {
    m_mnuPopTop->setChecked(true);
    m_mnuPopTop->trigger();
}

void RemotePalette::faceDown(int k, int button) {
    if (button == kao::KaoSlots::kLeft) {
        emit faceHeld(true);
        m_kao[k]->setCursor(dragCursor());
    }
    const bool held = button == kao::KaoSlots::kLeft && m_faceDrag->holdsCopy();
    if (held)
        m_slots.pressLeavingClipboard(k, button);
    else
        m_slots.press(k, button);
    m_pressCopied = button == kao::KaoSlots::kLeft && m_editor.isCopied();
    m_faceDrag->pressed(m_pressCopied ? m_editor.gousei() : QString(), held);
    // The slot popup opened by a right press takes that press's release; the release still
    // pastes, as every release on a face button does.
    if (button == kao::KaoSlots::kRight && QApplication::activePopupWidget()) {
        m_popupButton = k;
        qApp->installEventFilter(this);
    }
}

bool RemotePalette::eventFilter(QObject* watched, QEvent* event) {
    if (m_popupButton >= 0 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        qApp->removeEventFilter(this);
        const int k = std::exchange(m_popupButton, -1);
        faceUp(k, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    return QMainWindow::eventFilter(watched, event);
}

void RemotePalette::faceUp(int k, QPoint globalPos) {
    // A drag takes its press's release, so a release that comes here is a click or a press
    // that never became a drag.
    const bool copied = std::exchange(m_pressCopied, false);
    switch (releasePaste(copied, frameGeometry().contains(globalPos), m_pasteTarget.prefix())) {
        case ReleasePaste::AtPointer:
            m_faceDrag->released();
            break;
        case ReleasePaste::IntoTitled:
            m_faceDrag->copyHeld();
            pasteIntoEditor();
            break;
    }
    restoreAfterPress(k);
}

void RemotePalette::faceDragged(int k) {
    // The drag takes the press's release, which may never come back to the button.
    if (!m_faceDrag->start(m_kao[k])) return;
    m_pressCopied = false;  // the drag delivered the face; no click follows
    m_kao[k]->setDown(false);
    restoreAfterPress(k);
}

void RemotePalette::restoreAfterPress(int k) {
    m_kao[k]->unsetCursor();
    emit faceHeld(false);
}

void RemotePalette::showDelivery(const QString& face, desktop::DeliveryOutcome outcome,
                                 const QString& program) {
    // A release that copied nothing pasted what the clipboard held: nothing to tell of it.
    if (face.isEmpty()) return;
    if (outcome == desktop::DeliveryOutcome::AwaitsClick) {
        m_arming->arm(face);
        return;
    }
    // The title keeps what it says until the next copy sets the face again.
    if (const auto notice = noticeFor(outcome)) showTitle(noticeTitle(*notice, face, program));
}

void RemotePalette::afterInputMethod(const QString& face, const QString& program) {
    showTitle(noticeTitle(PasteNotice::InputMethod, face, program));
}

void RemotePalette::setArmedPasteTiming(const ArmedPasteTiming& timing) {
    m_arming->setTiming(timing);
}

void RemotePalette::pasteIntoEditor() {
    // The title shows the face after every copy; what went wrong stays there until the next.
    const QString editer = m_pasteTarget.prefix();
    desktop::DeliveryRequest request;
    request.gesture = desktop::Gesture::Titled;
    request.face = m_editor.gousei();
    request.title = editer;
    QPointer<RemotePalette> self(this);
    m_desktop.delivery().deliver(request, [self, editer](const desktop::DeliveryAnswer& answer) {
        if (self) self->afterTitledPaste(editer, answer.outcome);
    });
}

void RemotePalette::afterTitledPaste(const QString& editer, desktop::DeliveryOutcome outcome) {
    switch (outcome) {
        case desktop::DeliveryOutcome::NotFound:
            m_desktop.beep();
            showTitle({{},
                       QStringLiteral("「%1」で始まるウィンドウが見つかりません").arg(editer),
                       QStringLiteral("「%1」×").arg(editer),
                       {}});
            break;
        case desktop::DeliveryOutcome::NotDelivered:
            m_desktop.beep();
            showTitle({{},
                       QStringLiteral("「%1」のウィンドウに貼り付けられませんでした").arg(editer),
                       QStringLiteral("「%1」×貼付け").arg(editer),
                       {}});
            break;
        case desktop::DeliveryOutcome::Unsupported:
            // Said once: the face is still copied, and the user may paste it by hand.
            if (!std::exchange(m_toldNoTitleSearch, true)) {
                showTitle({{},
                           QStringLiteral("このデスクトップでは貼付け先のウィンドウを探せません"),
                           QStringLiteral("×貼付け先"),
                           {}});
            }
            break;
        default:
            break;
    }
}

void RemotePalette::showNotice(PasteNotice notice, const QString& face) {
    showTitle(noticeTitle(notice, face));
}

void RemotePalette::showTitle(const PaletteTitle& title) {
    m_title = title;
    fitTitleBar();
}

bool RemotePalette::drawsOwnTitleBar() const {
    // Where the compositor draws the frame (KDE, sway) Qt knows of no margins around the
    // window; where Qt draws it (GNOME), its title bar is the top margin.
    const QWindow* window = windowHandle();
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && window &&
           window->handle() && window->frameMargins().top() > 0;
}

void RemotePalette::fitTitleBar() {
    QString shown = m_title.full();
    if (drawsOwnTitleBar()) {
        // It draws the title in the application's font, at its own pixel size.
        QFont font = QGuiApplication::font();
        font.setPixelSize(kQtTitlePx);
        shown =
            fitTitle(m_title, frameGeometry().width() - 2 * kQtTitleButtonsPx, QFontMetrics(font));
    }
    if (shown != windowTitle()) {
        setWindowTitle(shown);
        // Qt paints its title bar again only with the window's next frame.
        if (drawsOwnTitleBar()) update();
    }
    // The title bar shows the short form; the whole sentence waits under the pointer.
    setToolTip(m_title.toolTip.isEmpty() && shown != m_title.full() ? m_title.full()
                                                                    : m_title.toolTip);
}

void RemotePalette::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt makes its title bar only once the native window is shown, after this event.
    QTimer::singleShot(0, this, &RemotePalette::fitTitleBar);
}

void RemotePalette::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitTitleBar();
}

void RemotePalette::storeOptions() {
    // A default place depends on the measured size.
    layOutFirst();
    storeWindowPlace(*this, m_store, QLatin1String(keys::kFormRCon));
    m_store.writeInt(Area::Picoran, keys::kFormRCon, keys::kClm, m_clm);
    m_store.writeInt(Area::Picoran, keys::kFormRCon, keys::kFont, m_fontPt);
    m_store.writeBool(Area::Picoran, keys::kFormRCon, keys::kPos, m_mnuPopTop->isChecked());
    m_store.writeBool(Area::Picoran, keys::kFormRCon, keys::kMMain, m_mnuMain->isChecked());
}

void RemotePalette::closeEvent(QCloseEvent* event) {
    storeOptions();
    // The palette lives until the process ends: only the user's own close command (the
    // window manager's close, a spontaneous event) asks to quit.
    event->ignore();
    if (event->spontaneous())
        emit shutdownRequested();
    else
        emit closeRefused();
}

}  // namespace windows
