// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QMainWindow>
#include <array>

#include "desktop/facedelivery.h"
#include "kao/kao.h"
#include "windows/drag/pastenotice.h"

class QAction;
class QActionGroup;
class QTimer;

namespace kao {
class FaceEditor;
class KaoSlots;
}  // namespace kao
namespace store {
class SettingsStore;
}
namespace desktop {
class Desktop;
}

namespace windows {

class Dialogs;
class FaceButton;
class FaceDrag;
class PasteArming;
struct ArmedPasteTiming;
struct PaletteGrid;
class PasteTarget;

/**
 * The remote palette (frmRCon): the sixteen face buttons in a grid sized to their captions,
 * for dragging faces into other applications. Loaded hidden at start-up and kept until the
 * process ends: the user's own close command asks for the shutdown, any other close request
 * is refused (closeRefused()).
 */
class RemotePalette final : public QMainWindow {
    Q_OBJECT
  public:
    /** Grid margins in twips. */
    static constexpr int kMarginLeft = 0, kMarginRight = 0, kMarginTop = 30, kMarginBottom = 0;
    static constexpr int kButtons = kao::kSlots;

    /** The palette's load: reads its options and place from the store; stays hidden. */
    RemotePalette(PasteTarget& pasteTarget, kao::FaceEditor& editor, kao::KaoSlots& faceSlots,
                  Dialogs& dialogs, desktop::Desktop& desktop, store::SettingsStore& store,
                  QWidget* parent = nullptr);
    ~RemotePalette() override;

    /** Button size from the widest and tallest caption in the window's font at FontPt. */
    void measureButtons();
    /** Button places: down the columns, Clm columns of 16 / Clm rows. */
    PaletteGrid computeGrid();
    /** Places the buttons and sizes the window to the grid plus the margins. */
    void arrangeButtons();
    /** Column choice (mnuPopClm(n)). */
    void chooseColumns(int columns);
    /** Size choice (MnuPopFont(n)). */
    void chooseFontSize(int points);

    int columns() const { return m_clm; }
    int fontPt() const { return m_fontPt; }
    /** Sizes and places in twips. */
    int btnWidth() const { return m_btnWidth; }
    int btnHeight() const { return m_btnHeight; }
    int btnLeft(int k) const { return m_btnLeft.at(k); }
    int btnTop(int k) const { return m_btnTop.at(k); }

    /** Sets the caption of face button k; shown elided when the button is narrower. */
    void setCaption(int k, const QString& caption);
    /** The caption of face button k, whole. */
    QString caption(int k) const;

    /** Stores the options and the place, as every close request does first. */
    void storeOptions();
    /** Checks mnuPopTop and runs its click, which turns the always-on-top option off. */
    void turnTopmostOff();

    /**
     * Shows what became of a face dragged or released from here or from the main window's
     * drag handle: a refused drop that waits for the user's click arms the paste; the rest
     * is said in the title. program: where the input method wrote it.
     */
    void showDelivery(const QString& face, desktop::DeliveryOutcome outcome,
                      const QString& program);
    /** Bounds of the armed paste from the next arming on; tests shorten or lengthen them. */
    void setArmedPasteTiming(const ArmedPasteTiming& timing);
    /** A face went straight into program's field through the input method: the title says so. */
    void afterInputMethod(const QString& face, const QString& program);
    /** Shows what there is to tell about face in the title, its whole sentence as the
        tooltip. */
    void showNotice(PasteNotice notice, const QString& face);
    /**
     * Shows a title, shortened where the title bar is ours to draw (Qt's own, under GNOME),
     * which shows less; the whole text then waits in the tooltip.
     */
    void showTitle(const PaletteTitle& title);
    /** The title in full, whatever the title bar shows of it. */
    const PaletteTitle& title() const { return m_title; }
    /** Whether the title bar is drawn by the program itself (Qt's decoration on Wayland). */
    bool drawsOwnTitleBar() const;

    /** Lays the palette out first if it is shown before its layout timer fired. */
    void setVisible(bool visible) override;

    QAction* mnuRcon() const { return m_mnuRcon; }
    QAction* mnuMain() const { return m_mnuMain; }
    QAction* mnuPopTop() const { return m_mnuPopTop; }
    QTimer* tmrTop() const { return m_tmrTop; }

  signals:
    /** The user closed the palette, or chose its quit command. */
    void shutdownRequested();
    /** A close request that was not the user's: refused. */
    void closeRefused();
    /** A face button was pressed with the left button (held) or let go again. */
    void faceHeld(bool held);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildMenus();
    void initTick();
    // The first layout, measured from the captions; runs once, whatever asks for it first.
    void layOutFirst();
    void topClicked();
    void faceDown(int k, int button);
    void faceUp(int k, QPoint globalPos);
    void pasteIntoEditor();
    void afterTitledPaste(const QString& editer, desktop::DeliveryOutcome outcome);
    // Sets the window title from m_title for the title bar there is.
    void fitTitleBar();
    void faceDragged(int k);
    void restoreAfterPress(int k);
    // Button width in twips as laid out: BtnWidth, or less when the grid would not fit the screen.
    int cellWidth() const;
    // The caption of button k in a cell of that width (twips), elided only in a narrowed cell.
    void showCaption(int k, int cell);

    PasteTarget& m_pasteTarget;
    kao::FaceEditor& m_editor;
    kao::KaoSlots& m_slots;
    Dialogs& m_dialogs;
    desktop::Desktop& m_desktop;
    store::SettingsStore& m_store;

    PaletteTitle m_title;
    QWidget* m_client = nullptr;
    QFont m_font;
    std::array<FaceButton*, kButtons> m_kao{};
    std::array<QString, kButtons> m_captions;
    std::array<int, kButtons> m_btnLeft{}, m_btnTop{};
    int m_btnWidth = 0, m_btnHeight = 0;
    int m_clm = 4;
    int m_fontPt = 10;
    bool m_defaultPlace = false;  // no stored place: placed again once measured
    bool m_firstLayoutDue = true;
    QTimer* m_tmrInit = nullptr;
    QTimer* m_tmrTop = nullptr;
    int m_popupButton = -1;      // the face button whose right press opened the slot popup
    bool m_pressCopied = false;  // the last face-button press copied a face
    bool m_toldNoTitleSearch = false;
    bool m_toldNoTopmost = false;
    FaceDrag* m_faceDrag = nullptr;
    PasteArming* m_arming = nullptr;
    QAction* m_mnuRcon = nullptr;
    QAction* m_mnuMain = nullptr;
    QAction* m_mnuPopTop = nullptr;
    std::array<QAction*, 9> m_mnuPopClm{};
    std::array<QAction*, 15> m_mnuPopFont{};
};

}  // namespace windows
