// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "windows/drag/armedpaste.h"
#include "windows/drag/pastenotice.h"

namespace desktop {
class Desktop;
}

namespace windows {

/**
 * The paste after a refused drop on a desktop that can only type into the focused window:
 * armed, the user's next click on another window (the application becomes inactive) is
 * handed to the desktop's delivery, once. Esc or a click in one of our windows disarms it, as
 * the owner's disarm() does on a new copy; it also runs out by itself.
 */
class PasteArming final : public QObject {
    Q_OBJECT
  public:
    explicit PasteArming(desktop::Desktop& desktop, ArmedPasteTiming timing = {},
                         QObject* parent = nullptr);

    /** Arms for face, as the delivery of a refused drop asked. */
    void arm(const QString& face);
    /** New bounds, from the next arm() on. */
    void setTiming(ArmedPasteTiming timing) { m_machine.setTiming(timing); }
    /** Disarms without a word (a new copy sets the title itself). */
    void disarm();
    bool isArmed() const { return m_machine.isArmed(); }

  signals:
    /** The palette's title to show: while armed, the plain face after the paste, or what
        went wrong. */
    void titleRequested(const windows::PaletteTitle& title);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void stateChanged(Qt::ApplicationState state);
    void tick();
    void settle(ArmedStep step);
    void schedule();
    void stopWatching();

    desktop::Desktop& m_desktop;
    ArmedPaste m_machine;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QString m_face;
    // Bumped by every arm(), so the answer of a delivery armed over since is not shown.
    quint64 m_arms = 0;
};

}  // namespace windows
