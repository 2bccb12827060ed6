// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

class QFont;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QTabBar;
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
 * A category's tab label: its name up to the first "・" (笑う for 笑う・嬉しい), the whole
 * name when it has none.
 */
QString shortCategoryName(const QString& category);

/**
 * The keyboard picker, "顔文字を選ぶ": a frameless window listing the model's faces, each
 * with its key. 1 to 9 and 0 pick the first ten, the arrow keys move the highlight, Enter
 * or a click picks it, Esc or the focus going elsewhere closes it without a pick. The row
 * at the top holds the window's menu; once showSearch() was called, a search field before it
 * and a tab per category below it take the place of the title, and a row to give a face its
 * readings can open at the bottom. The keys that choose go from the field to the list, and
 * typing in the list goes on in the field.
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
    /** The window's own menu, behind the button at the top right. */
    QMenu* menu() const { return m_menu; }
    QListView* list() const { return m_list; }

    /**
     * Shows the search field in place of the title and the tabs: "いつもの" first, then one
     * per category (its short name; the whole name as tooltip and accessible name). The list
     * makes room for a search's faces. Once only.
     */
    void showSearch(const QStringList& categories);
    /** The search field (hidden until showSearch()). */
    QLineEdit* searchField() const { return m_field; }
    /** The category tabs; the first lists the slots and the history. */
    QTabBar* tabs() const { return m_tabs; }
    /** Empties the field and selects the first tab, without tabChanged(); ends a reading. */
    void resetSearch();
    /** Says in the list that the search found nothing, or stops saying it. */
    void showNoMatch(bool nothing);

    /**
     * Opens the row for the face's readings below the list, the field holding `readings`
     * selected, with `note` under it when not empty (why none can be given).
     */
    void askReadings(const QString& face, const QString& readings, const QString& note);
    /** Keeps the readings row open and says why, its text selected to be typed again. */
    void refuseReadings(const QString& note);
    /** Closes the readings row; the search field takes the focus. */
    void endReading();
    /** The readings row is open. */
    bool readingShown() const;

    /** Grown or shrunk to its contents, the window stays whole on its screen. */
    void fitOnScreen();

  signals:
    /** A face was picked: the model's row. The window is still shown. */
    void picked(int row);
    /** Closed without a pick (Esc, the focus left it). */
    void dismissed();
    /** The user changed the search text or the tab. */
    void searchChanged();
    /** Enter in the readings row: what was typed there. */
    void readingsEntered(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildSearchRow();
    void fitList();
    bool routeSearchKey(QObject* watched, QKeyEvent* key);
    bool handleKey(QKeyEvent* event);
    void pick(int row);
    void moveHighlight(int by);
    void hideWindow(bool dismissing);

    PickerModel& m_model;
    QHBoxLayout* m_topRow = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_title = nullptr;
    QLineEdit* m_field = nullptr;
    QTabBar* m_tabs = nullptr;
    QWidget* m_readingBar = nullptr;
    QLabel* m_readingLabel = nullptr;
    QLineEdit* m_readingField = nullptr;
    QLabel* m_readingNote = nullptr;  // why a reading cannot be given
    QLabel* m_noMatch = nullptr;
    bool m_searching = false;
    bool m_hiding = false;  // the focus leaving as we hide is no second dismissal
};

}  // namespace windows
