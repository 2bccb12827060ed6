// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <array>
#include <optional>

#include "desktop/facedelivery.h"
#include "kao/kao.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kao {
class FaceEditor;
class KaoSlots;
class RandomSource;
}  // namespace kao
namespace desktop {
class Desktop;
}

namespace windows {

class Dialogs;
class DragHandle;
class FaceButton;
class FaceDrag;
class PartCombo;
class PasteTarget;

/**
 * The main window (frmMain): eight part boxes, the composed face with copy, undo and random,
 * sixteen face buttons under the banner, and the menu bar with every command. A view of the
 * face editor and the slots: it forwards what the user does and shows what they hold.
 * Quitting in any way emits shutdownRequested(); the window itself never closes.
 */
class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(kao::FaceEditor& editor, kao::KaoSlots& faceSlots, Dialogs& dialogs,
               desktop::Desktop& desktop, PasteTarget& pasteTarget, kao::RandomSource& random,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    /** Full height shows everything; compact height only the part boxes and the face row. */
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    /** Shows or hides the drag handle (the palette hides it while a face is dragged). */
    void setDragHandleVisible(bool visible);
    bool isDragHandleVisible() const;

    /** Shows at the place where it was hidden. */
    void setVisible(bool visible) override;
    /**
     * Where the window's frame stands. Shown again, the window may never learn its frame's
     * size from the window manager, so the frame offset last seen stands in.
     */
    QPoint framePosition() const;

    /**
     * While held, the part boxes and the face field stop following the editor, and show its
     * state once when released. Start-up passes every face button's face through the
     * editor; laying out each passing text would load glyphs that are never drawn.
     */
    void holdMirroring(bool hold);

    /** Caption of face button k. */
    QString faceCaption(int k) const;

    /** Asks for the beginning of the editor's title (the paste target) and stores it;
        mnuAutoPast is checked while one is set. */
    void setPasteTarget();

    // The commands other parts of the program bind to.
    QAction* mnuMain() const { return m_mnuMain; }
    QAction* mnuRCon() const { return m_mnuRCon; }
    QAction* mnuMe() const { return m_mnuMe; }
    QAction* mnuMimi() const { return m_mnuMimi; }
    QAction* mnuSeiri() const { return m_mnuSeiri; }
    QAction* mnuAutoPast() const { return m_mnuAutoPast; }
    QPushButton* cmdMain() const { return m_cmdMain; }
    QPushButton* cmdRCon() const { return m_cmdRCon; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QMenu* buttonMenu() const { return m_buttonMenu; }

  signals:
    /** Any way of quitting from this window: close request, cmdEnd, mnuEnd. */
    void shutdownRequested();
    /** What became of a face dragged from the drag handle, for the palette to show. */
    void faceDelivered(const QString& face, desktop::DeliveryOutcome outcome,
                       const QString& program);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls(QWidget* client);
    void buildMenus();
    void bindModel();
    void showCopied(bool copied);
    void dragHandleDown();
    void dragHandleUp();
    void dragHandleDragged();
    void restoreDragHandle();

    kao::FaceEditor& m_editor;
    kao::KaoSlots& m_slots;
    Dialogs& m_dialogs;
    desktop::Desktop& m_desktop;
    PasteTarget& m_pasteTarget;
    kao::RandomSource& m_random;

    std::array<PartCombo*, kao::kColumns> m_boxes{};
    std::array<FaceButton*, kao::kSlots> m_kao{};
    QLineEdit* m_gousei = nullptr;
    DragHandle* m_drag = nullptr;
    FaceDrag* m_faceDrag = nullptr;
    QWidget* m_client = nullptr;
    QPushButton* m_cmdMain = nullptr;
    QPushButton* m_cmdRCon = nullptr;
    QAction* m_mnuUndo = nullptr;
    QAction* m_mnuMain = nullptr;
    QAction* m_mnuRCon = nullptr;
    QAction* m_mnuMe = nullptr;
    QAction* m_mnuMimi = nullptr;
    QAction* m_mnuSeiri = nullptr;
    QAction* m_mnuAutoPast = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_buttonMenu = nullptr;
    bool m_compact = false;
    bool m_mirrorHeld = false;
    // The last entry each box was shown selected while held, -1 for none.
    std::array<int, kao::kColumns> m_heldSelection{};
    std::optional<QPoint> m_hiddenAt;
    QPoint m_frameOffset;  // client area's top left less the frame's, once known
};

}  // namespace windows
