// SPDX-License-Identifier: MIT
#include "windows/main/mainwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>
#include <algorithm>

#include "desktop/desktop.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "kao/randomsource.h"
#include "windows/dialogs/dialogs.h"
#include "windows/drag/draghandle.h"
#include "windows/drag/dragicon.h"
#include "windows/drag/facebutton.h"
#include "windows/drag/facedrag.h"
#include "windows/kit/fonts.h"
#include "windows/kit/prompts.h"
#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"
#include "windows/main/partcombo.h"
#include "windows/settings/pastetarget.h"

namespace windows {

namespace {

// Client area below the menu bar, in twips.
constexpr int kClientWidth = 7845;
constexpr int kFullHeight = 3540;
constexpr int kCompactHeight = 1595;

constexpr std::array<int, kao::kColumns> kBoxLefts{120, 1620, 2400, 3180, 3960, 4740, 5520, 6300};
constexpr std::array<int, kao::kColumns> kIndiLefts{120, 1680, 2460, 3240, 4020, 4800, 5580, 6300};
constexpr std::array<int, 9> kLineXs{60, 1560, 2340, 3120, 3900, 4680, 5460, 6240, 7740};

int boxWidth(int column) {
    return column == 0 || column == 7 ? 1395 : 675;
}
int indiWidth(int column) {
    return column == 0 || column == 7 ? 1095 : 315;
}

QString pasteTargetPrompt() {
    return QStringLiteral(
        "　貼付け先を認識するため、お使いのエディターのタイトルバーに表示さている文字の、初めから"
        "数文字を入力ください。通常は、通信ソフトのパス名「c:\\avalon」等です。キャンセルボタンを"
        "押すと、この機能は停止します。");
}

// The client area: the right button released over the bare background shows the help menu.
class ClientArea final : public QWidget {
  public:
    ClientArea(QMenu*& helpMenu, QWidget* parent) : QWidget(parent), m_helpMenu(helpMenu) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // Releases over a child that let the press through (a label, a strip) are not
        // over the background.
        if (event->button() != Qt::RightButton || childAt(event->position().toPoint())) return;
        if (m_helpMenu) m_helpMenu->popup(event->globalPosition().toPoint());
    }

  private:
    QMenu*& m_helpMenu;
};

// Shape1: a borderless rectangle filled with a diagonal cross-hatch.
class HatchShape final : public QWidget {
  public:
    explicit HatchShape(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Shape1"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QBrush hatch(palette().color(QPalette::WindowText), Qt::DiagCrossPattern);
        // In bands of a few dozen device lines: Qt's raster engine hands a taller pattern fill
        // to a pool of threads, whose start costs the first frame more than the fill itself.
        // The pattern keeps the painter's origin, so the bands join without a seam.
        const int band = std::max(1, int(kHatchBandLines / devicePixelRatioF()));
        const QRect area = event->rect();
        for (int y = area.top(); y <= area.bottom(); y += band)
            p.fillRect(QRect(area.left(), y, area.width(), std::min(band, area.bottom() + 1 - y)),
                       hatch);
    }

  private:
    static constexpr int kHatchBandLines = 40;
};

// Label2: the banner's type is taller than its box; its capitals, which are all it shows, are
// centred instead of the font's whole line, so none of them is cut.
class Banner final : public QLabel {
  public:
    Banner(const QString& text, QWidget* parent) : QLabel(text, parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        const QFontMetricsF metrics(font(), this);
        const QRectF ink = metrics.tightBoundingRect(text());
        const qreal baseline = (height() - ink.height()) / 2 - ink.top();
        const qreal left = (width() - metrics.horizontalAdvance(text())) / 2;
        p.drawText(QPointF(left, baseline), text());
    }
};

// A one-pixel line or a strip in the window-text colour.
QWidget* solid(const QString& name, const QRect& geometry, bool mouseTransparent, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::WindowText));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, mouseTransparent);
    return w;
}

QPushButton* stripButton(const QString& name, const QString& caption, int slot, QWidget* strip) {
    auto* b = new QPushButton(caption, strip);
    b->setObjectName(name);
    b->setGeometry(twipsRect(slot * 1260, 0, 1275, 315));
    return b;
}

QAction* item(QMenu* menu, const char* name, const QString& caption, bool checkable = false) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    a->setChecked(checkable);
    return a;
}

}  // namespace

MainWindow::MainWindow(kao::FaceEditor& editor, kao::KaoSlots& faceSlots, Dialogs& dialogs,
                       desktop::Desktop& desktop, PasteTarget& pasteTarget,
                       kao::RandomSource& random, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_editor(editor),
      m_slots(faceSlots),
      m_dialogs(dialogs),
      m_desktop(desktop),
      m_pasteTarget(pasteTarget),
      m_random(random) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kao::appTitle());
    m_client = new ClientArea(m_helpMenu, this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFont(pGothicFont(9));
    setCentralWidget(m_client);
    buildControls(m_client);
    buildMenus();
    bindModel();
    setCompact(false);
}

MainWindow::~MainWindow() {
    // The part boxes lose the focus while QWidget's destructor deletes them, and the model's
    // answer to that focus-out must not reach this half-destroyed window.
    disconnect(&m_editor, nullptr, this, nullptr);
}

void MainWindow::buildControls(QWidget* client) {
    auto* shape = new HatchShape(client);
    shape->setGeometry(twipsRect(0, 1740, 7875, 1815));

    const QFont partFont = terminalFont(9.75, true);
    static const std::array<const char*, kao::kColumns> indi{"＼", "(", "▼", "､",
                                                             "▼",  ";", ")", "／"};
    for (int i = 0; i < kao::kColumns; ++i) {
        auto* box =
            new PartCombo(i, m_editor, twipsRect(kBoxLefts[i], 540, boxWidth(i), 315), client);
        box->setFont(partFont);
        box->setAccessibleName(QStringLiteral("部品 %1").arg(i + 1));
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        m_boxes[i] = box;

        auto* label = new QLabel(QString::fromUtf8(indi[i]), client);
        label->setObjectName(QStringLiteral("lblIndi(%1)").arg(i));
        label->setGeometry(twipsRect(kIndiLefts[i], 900, indiWidth(i), 195));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(partFont);
    }

    // The frame of eight cells around the part boxes: two horizontals, nine verticals.
    int line = 1;
    for (int y : {480, 1140})
        solid(QStringLiteral("Line%1").arg(line++), QRect(px(60), px(y), px(7740) - px(60) + 1, 1),
              true, client);
    for (int x : kLineXs)
        solid(QStringLiteral("Line%1").arg(line++),
              QRect(px(x), px(480), 1, px(1140) - px(480) + 1), true, client);

    QWidget* strip1 =
        solid(QStringLiteral("Picture1"), twipsRect(2640, 0, 5115, 375), false, client);
    m_cmdMain = stripButton(QStringLiteral("cmdMain"), QStringLiteral("メイン画面(&M)"), 0, strip1);
    m_cmdRCon = stripButton(QStringLiteral("cmdRCon"), QStringLiteral("リモコン(&R)"), 1, strip1);
    QPushButton* cmdParts =
        stripButton(QStringLiteral("cmdParts"), QStringLiteral("部品編集(&P)"), 2, strip1);
    QPushButton* cmdEnd =
        stripButton(QStringLiteral("cmdEnd"), QStringLiteral("終了(&X)"), 3, strip1);
    connect(cmdParts, &QPushButton::clicked, this, [this] { m_dialogs.showPartsEditor(); });
    connect(cmdEnd, &QPushButton::clicked, this, &MainWindow::shutdownRequested);

    m_drag = new DragHandle(client);
    m_drag->setGeometry(twipsRect(0, 1200, 480, 480));
    connect(m_drag, &DragHandle::mouseDown, this, &MainWindow::dragHandleDown);
    connect(m_drag, &DragHandle::mouseUp, this, &MainWindow::dragHandleUp);
    connect(m_drag, &DragHandle::dragRequested, this, &MainWindow::dragHandleDragged);
    m_faceDrag = new FaceDrag(m_desktop, this);
    connect(m_faceDrag, &FaceDrag::delivered, this, &MainWindow::faceDelivered);

    m_gousei = new QLineEdit(client);
    m_gousei->setObjectName(QStringLiteral("txtGousei"));
    m_gousei->setAccessibleName(QStringLiteral("組み立てた顔文字"));
    m_gousei->setGeometry(twipsRect(540, 1260, 3375, 375));
    m_gousei->setAlignment(Qt::AlignCenter);
    m_gousei->setFont(terminalFont(9.75));
    m_gousei->installEventFilter(this);
    connect(m_gousei, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_editor.editGousei(text); });

    QWidget* strip2 =
        solid(QStringLiteral("Picture2"), twipsRect(3900, 1260, 3855, 375), false, client);
    QPushButton* cmdCopy =
        stripButton(QStringLiteral("cmdCopy"), QStringLiteral("コピー(&C)"), 0, strip2);
    QPushButton* cmdUndo =
        stripButton(QStringLiteral("cmdUndo"), QStringLiteral("元に戻す(&Z)"), 1, strip2);
    QPushButton* cmdRan =
        stripButton(QStringLiteral("cmdRan"), QStringLiteral("ランダム(&R)"), 2, strip2);
    connect(cmdCopy, &QPushButton::clicked, this, [this] { m_editor.copyGousei(); });
    // Always enabled: it restores the snapshot even while the menu item is disabled.
    connect(cmdUndo, &QPushButton::clicked, this, [this] { m_editor.restoreUndo(); });
    connect(cmdRan, &QPushButton::clicked, this, [this] { m_editor.randomKao(m_random); });

    auto* wanted = new Banner(QStringLiteral("W  A  N  T  E  D"), client);
    wanted->setObjectName(QStringLiteral("Label2"));
    wanted->setGeometry(twipsRect(180, 1740, 7395, 435));
    wanted->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    wanted->setFont(pGothicFont(26.25, true));
    wanted->setAttribute(Qt::WA_TranslucentBackground);

    const QFont faceFont = terminalFont(9.75);
    for (int k = 0; k < kao::kSlots; ++k) {
        auto* b = new FaceButton(k, client);
        b->setGeometry(twipsRect(180 + (k / 4) * 1860, 2220 + (k % 4) * 300, 1875, 315));
        b->setFont(faceFont);
        connect(b, &FaceButton::mouseDown, &m_slots, &kao::KaoSlots::press);
        m_kao[k] = b;
    }
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    const std::array<std::pair<const char*, FileCommand>, 4> fileItems{
        {{"mnuNew", FileCommand::New},
         {"mnuOpen", FileCommand::Open},
         {"mnuSave", FileCommand::Save},
         {"mnuPartSave", FileCommand::PartSave}}};
    const std::array<QString, 4> fileCaptions{
        QStringLiteral("新規作成(&N)..."), QStringLiteral("読込(&O)..."),
        QStringLiteral("保存(&S)..."), QStringLiteral("一部保存(&P)...")};
    for (int i = 0; i < 4; ++i) {
        const FileCommand command = fileItems[i].second;
        connect(item(file, fileItems[i].first, fileCaptions[i]), &QAction::triggered, this,
                [this, command] { m_dialogs.showFile(command); });
    }
    file->addSeparator();
    connect(item(file, "mnuEnd", QStringLiteral("ピコラン顔文字の終了(&X)")), &QAction::triggered,
            this, &MainWindow::shutdownRequested);

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    QAction* copy = item(edit, "mnuCopy", QStringLiteral("コピー(&C)"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copy, &QAction::triggered, this, [this] { m_editor.copyGousei(); });
    m_mnuUndo = item(edit, "mnuUndo", QStringLiteral("顔文字を元に戻す(&Z)"));
    m_mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_mnuUndo->setEnabled(m_editor.undoEnabled());
    connect(m_mnuUndo, &QAction::triggered, this, [this] { m_editor.restoreUndo(); });
    connect(item(edit, "mnuRnd", QStringLiteral("ランダム(&R)")), &QAction::triggered, this,
            [this] { m_editor.randomKao(m_random); });

    QMenu* tools = bar->addMenu(QStringLiteral("ツール(&T)"));
    tools->setObjectName(QStringLiteral("mnuTool"));
    connect(item(tools, "mnuPartS", QStringLiteral("部品編集(&P)...")), &QAction::triggered, this,
            [this] { m_dialogs.showPartsEditor(); });
    tools->addSeparator();
    m_mnuMain = item(tools, "mnuMain", QStringLiteral("メイン画面(非)表示(&M)"));
    m_mnuRCon = item(tools, "mnuRCon", QStringLiteral("リモコン表示(&R)..."), true);
    tools->addSeparator();
    m_mnuMimi = item(tools, "mnuMimi", QStringLiteral("頬　左右連動(&H)"), true);
    m_mnuMe = item(tools, "mnuMe", QStringLiteral("目　左右連動(&E)"), true);
    m_mnuSeiri = item(tools, "mnuSeiri", QStringLiteral("頬 目 以外 整理機能(&S)"), true);
    m_mnuAutoPast = item(tools, "mnuAutoPast", QStringLiteral("自動貼付け(&A)"));
    m_mnuAutoPast->setCheckable(true);
    connect(m_mnuMimi, &QAction::toggled, this, [this](bool on) { m_editor.setCheekLinkage(on); });
    connect(m_mnuMe, &QAction::toggled, this, [this](bool on) { m_editor.setEyeLinkage(on); });
    connect(m_mnuSeiri, &QAction::toggled, this, [this](bool on) { m_editor.setTidyEnabled(on); });
    connect(m_mnuAutoPast, &QAction::triggered, this, &MainWindow::setPasteTarget);
    connect(&m_pasteTarget, &PasteTarget::prefixSet, m_mnuAutoPast,
            [this](const QString& prefix) { m_mnuAutoPast->setChecked(!prefix.isEmpty()); });
    m_editor.setCheekLinkage(m_mnuMimi->isChecked());
    m_editor.setEyeLinkage(m_mnuMe->isChecked());
    m_editor.setTidyEnabled(m_mnuSeiri->isChecked());

    m_helpMenu = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    m_helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    connect(item(m_helpMenu, "mnuDoc", QStringLiteral("トピックの検索(&H)")), &QAction::triggered,
            this, [this] { m_dialogs.openHelp(); });
    connect(item(m_helpMenu, "mnuVer", QStringLiteral("バーション情報(&A)")), &QAction::triggered,
            this, [this] { m_dialogs.showAbout(); });

    // Not on the menu bar: the face buttons' popup.
    m_buttonMenu = new QMenu(QStringLiteral("ボタン"), this);
    m_buttonMenu->setObjectName(QStringLiteral("MnuPopBtn"));
    connect(item(m_buttonMenu, "MnuPopBtnWrt", QStringLiteral("編集中の顔文字をここに書き込み")),
            &QAction::triggered, &m_slots, &kao::KaoSlots::writeToPopSlot);
    m_buttonMenu->addSeparator();
    connect(item(m_buttonMenu, "MnuPopBtnClr", QStringLiteral("このボタンの内容を消す")),
            &QAction::triggered, &m_slots, &kao::KaoSlots::clearPopSlot);
}

void MainWindow::bindModel() {
    for (PartCombo* box : m_boxes) box->mirrorList();
    connect(&m_editor, &kao::FaceEditor::textChanged, this,
            [this](int column, const QString& text) {
                if (!m_mirrorHeld) m_boxes.at(column)->mirrorText(text);
            });
    connect(&m_editor, &kao::FaceEditor::selectionChanged, this, [this](int column, int pos) {
        if (!m_mirrorHeld)
            m_boxes.at(column)->mirrorSelection(pos);
        else if (pos >= 0 && pos < m_editor.list(column).size())
            m_heldSelection.at(column) = pos;
    });
    connect(&m_editor, &kao::FaceEditor::listChanged, this, [this](int column) {
        if (!m_mirrorHeld) m_boxes.at(column)->mirrorList();
    });
    connect(&m_editor, &kao::FaceEditor::partsEnabledChanged, this, [this](bool on) {
        for (PartCombo* box : m_boxes) box->setEnabled(on);
    });
    connect(&m_editor, &kao::FaceEditor::gouseiChanged, this, [this](const QString& text) {
        if (!m_mirrorHeld && m_gousei->text() != text) m_gousei->setText(text);
    });
    connect(&m_editor, &kao::FaceEditor::copiedChanged, this, &MainWindow::showCopied);
    connect(&m_editor, &kao::FaceEditor::undoEnabledChanged, m_mnuUndo, &QAction::setEnabled);
    connect(&m_editor, &kao::FaceEditor::partsEditorRequested, this,
            [this] { m_dialogs.showPartsEditor(); });
    connect(&m_editor, &kao::FaceEditor::clipboardRequested, this,
            [this](const QString& text) { m_desktop.copyText(text); });
    connect(&m_editor, &kao::FaceEditor::beepRequested, this, [this] { m_desktop.beep(); });
    connect(&m_editor, &kao::FaceEditor::textRefused, this, [this](int column) {
        m_desktop.beep();
        tellControlCharsRefused(column == kao::FaceEditor::kGouseiBox
                                    ? static_cast<QWidget*>(m_gousei)
                                    : m_boxes.at(column));
    });
    m_gousei->setText(m_editor.gousei());
    showCopied(m_editor.isCopied());

    connect(&m_slots, &kao::KaoSlots::captionChanged, this,
            [this](int k, const QString& caption) { m_kao.at(k)->setText(caption); });
    connect(&m_slots, &kao::KaoSlots::dragStarted, this,
            [this](int k) { m_kao.at(k)->setCursor(dragCursor()); });
    connect(&m_slots, &kao::KaoSlots::popupRequested, this,
            [this] { m_buttonMenu->popup(QCursor::pos()); });
    for (int k = 0; k < kao::kSlots; ++k) m_kao[k]->setText(m_slots.caption(k));
}

void MainWindow::holdMirroring(bool hold) {
    if (hold == m_mirrorHeld) return;
    m_mirrorHeld = hold;
    if (hold) {
        m_heldSelection.fill(-1);
        return;
    }
    for (int c = 0; c < kao::kColumns; ++c) m_boxes.at(c)->mirrorList(m_heldSelection.at(c));
    if (m_gousei->text() != m_editor.gousei()) m_gousei->setText(m_editor.gousei());
}

void MainWindow::showCopied(bool copied) {
    QPalette pal = m_gousei->palette();
    pal.setColor(QPalette::Base, palette().color(copied ? QPalette::Button : QPalette::Base));
    m_gousei->setPalette(pal);
}

void MainWindow::setCompact(bool compact) {
    m_compact = compact;
    const QSize client(px(kClientWidth), px(compact ? kCompactHeight : kFullHeight));
    m_client->setMinimumSize(QSize(client.width(), 0));
    const int bar = menuBar()->heightForWidth(client.width());
    setFixedSize(client.width(),
                 client.height() + (bar > 0 ? bar : menuBar()->sizeHint().height()));
}

void MainWindow::setVisible(bool visible) {
    if (!visible && isVisible()) {
        m_hiddenAt = geometry().topLeft();
        if (frameGeometry().topLeft() != geometry().topLeft())
            m_frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    }
    // Shown again, the window manager would take the stored position for the frame's or the
    // client's depending on how the window was last placed; placing the client area where it
    // was hidden is the same under either.
    if (visible && m_hiddenAt && !isVisible()) setGeometry(QRect(*m_hiddenAt, size()));
    // Never shown yet, but given its native window early (a popup parented to it while it was
    // hidden): its place then counts as the client area's, and the window would show a title
    // bar higher. Its place is the frame's: the client area goes inside the frame to come.
    if (visible && !m_hiddenAt && !isVisible() && windowHandle() && frameGeometry() == geometry()) {
        const QMargins frame = frameMargins(*this);
        setGeometry(QRect(pos() + QPoint(frame.left(), frame.top()), size()));
    }
    QMainWindow::setVisible(visible);
}

QPoint MainWindow::framePosition() const {
    const QPoint client = geometry().topLeft();
    const QPoint frame = frameGeometry().topLeft();
    return frame != client || !isVisible() ? frame : client - m_frameOffset;
}

void MainWindow::setDragHandleVisible(bool visible) {
    m_drag->setShown(visible);
}

bool MainWindow::isDragHandleVisible() const {
    return m_drag->isShown();
}

QString MainWindow::faceCaption(int k) const {
    return m_kao.at(k)->text();
}

void MainWindow::dragHandleDown() {
    m_drag->setShown(false);
    m_drag->setCursor(dragCursor());
    const bool held = m_faceDrag->holdsCopy();
    const bool copied = m_editor.copyGousei(!held);
    m_faceDrag->pressed(copied ? m_editor.gousei() : QString(), held);
}

void MainWindow::dragHandleUp() {
    m_faceDrag->released();
    restoreDragHandle();
}

void MainWindow::dragHandleDragged() {
    // The drag takes the press's release, which may never come back to the handle.
    if (m_faceDrag->start(m_drag)) restoreDragHandle();
}

void MainWindow::restoreDragHandle() {
    m_drag->setShown(true);
    m_drag->unsetCursor();
}

void MainWindow::setPasteTarget() {
    // The stored prefix is the one proposed.
    m_pasteTarget.load();
    const std::optional<QString> answer =
        prompts().input(this, pasteTargetPrompt(), kao::appTitle(), m_pasteTarget.prefix());
    m_pasteTarget.storePrefix(answer.value_or(QString()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The shutdown ends the process; the window is never closed on its own.
    event->ignore();
    emit shutdownRequested();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Text fields claim Ctrl+C and Ctrl+Z for themselves; in this window they belong to the
    // menu's copy and undo, so let the shortcuts through.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_C || key->key() == Qt::Key_Z))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace windows
