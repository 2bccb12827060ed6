// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

#include "desktop/facedelivery.h"
#include "windows/drag/pastenotice.h"

class QDrag;
class QMouseEvent;
class QPixmap;
class QWidget;

namespace desktop {
class Desktop;
}

namespace windows {

/** The small picture carried at the pointer during a drag of the face. */
QPixmap facePicture(const QString& face, qreal devicePixelRatio);

/**
 * Runs a drag offering the given actions until it ends and returns the action taken; tests
 * put a script in place of the real QDrag::exec. An empty runner restores the real one.
 */
using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;
void setDragRunner(DragRunner runner);

/**
 * Tells when a press on a drag source has become a drag: the left button held and moved
 * past the platform's start distance. Each source widget feeds it its own events.
 */
class DragStart final {
  public:
    void press(const QMouseEvent& event);
    /** True once per press, at the first move past the start distance. */
    bool move(const QMouseEvent& event);
    void release() { m_from.reset(); }

  private:
    std::optional<QPoint> m_from;
};

/**
 * The gesture that takes a face out of the program, for one source (a palette face button or
 * the drag handle). The press copies (the caller's press handling, or here when the copy is
 * held) and hands the copied face here; a drag carries it as text to the drop point; the release of
 * a press that never became a drag pastes at the pointer, as before drag and drop.
 */
class FaceDrag final : public QObject {
    Q_OBJECT
  public:
    explicit FaceDrag(desktop::Desktop& desktop, QObject* parent = nullptr);

    /**
     * Whether the coming press should leave the clipboard alone and hand its copy here
     * instead: where the input method may write the face at the release and a copy made
     * later still reaches the clipboard (X11), so that the user's clipboard stays theirs when
     * it does.
     */
    bool holdsCopy() const;
    /**
     * A press began; face is what it copied, empty when it copied nothing. held: the copy
     * did not reach the clipboard yet; it goes there as soon as the gesture needs it there,
     * and never when the input method takes the face.
     */
    void pressed(const QString& face, bool held = false);
    /** Puts a held copy on the clipboard now; nothing when none is held. */
    void copyHeld();
    /**
     * Drags the pressed face from source until the drop and hands the outcome to the desktop's
     * delivery, which settles what follows a refused drop. Runs inside the move handling,
     * while the button is down. Returns false, doing nothing, when the press copied nothing, a
     * drag already ran for it or one is running.
     */
    bool start(QWidget* source);
    /** The release: pastes at the pointer unless a drag already settled this press. */
    void released();
    bool isDragging() const { return m_dragging; }

  signals:
    /** What became of the face after the drag or the release; program: where the input
        method wrote it. */
    void delivered(const QString& face, desktop::DeliveryOutcome outcome, const QString& program);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void deliver(desktop::DeliveryRequest request);

    desktop::Desktop& m_desktop;
    QString m_face;
    bool m_dragging = false;
    bool m_settled = false;
    bool m_copyHeld = false;
    bool m_overOwnWindow = false;   // the drag is over one of our windows
    QElapsedTimer m_leftOwnWindow;  // since the drag last left one
};

}  // namespace windows
