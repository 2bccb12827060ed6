// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

class QFont;
class QHBoxLayout;
class QListView;
class QMenu;
class QToolButton;

namespace windows {

class PickerModel;

/**
 * Where the picker opens: its top-left corner at the pointer, moved left and up as far as
 * needed to stay whole on the pointer's screen (its top-left corner wins on a screen too
 * small for it).
 */
QPoint placeAtPointer(QPoint pointer, QSize size, QRect screen);

/**
 * The face cut to the width with an ellipsis where it is wider, between whole characters
 * as QFontMetrics::elidedText cuts it, but measured without running the line breaker over
 * the face.
 */
QString elideFace(const QFont& font, const QString& face, int width);

/**
 * The keyboard picker, "顔文字を選ぶ": a frameless window listing the model's faces, each
 * with its key. 1 to 9 and 0 pick the first ten, the arrow keys move the highlight, Enter
 * or a click picks it, Esc or the focus going elsewhere closes it without a pick. The row
 * at the top holds the window's menu and leaves room for a search field (topRow()).
 */
class PickerWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit PickerWindow(PickerModel& model, QWidget* parent = nullptr);

    /**
     * Makes the native window before it is shown, so the window system can be told about it
     * first: afresh when Qt still counts the hidden one as focused.
     */
    void prepareNativeWindow();
    /**
     * Shows the window with the first face highlighted and takes the keyboard focus; at
     * the pointer when one is given (X11), else where the compositor puts it.
     */
    void popUp(std::optional<QPoint> pointer);
    /** Hides the window after a pick, without dismissed(). */
    void closeAfterPick();
    /** The row at the top: a search field goes first in it. */
    QHBoxLayout* topRow() const { return m_topRow; }
    /** The window's own menu, behind the button at the top right. */
    QMenu* menu() const { return m_menu; }
    QListView* list() const { return m_list; }

  signals:
    /** A face was picked: the model's row. The window is still shown. */
    void picked(int row);
    /** Closed without a pick (Esc, the focus left it). */
    void dismissed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handleKey(QKeyEvent* event);
    void pick(int row);
    void moveHighlight(int by);
    void hideWindow(bool dismissing);

    PickerModel& m_model;
    QHBoxLayout* m_topRow = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QListView* m_list = nullptr;
    bool m_hiding = false;  // the focus leaving as we hide is no second dismissal
};

}  // namespace windows
