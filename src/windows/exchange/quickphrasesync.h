// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "store/files/facereadings.h"

namespace windows {

/**
 * Keeps the input method's quick-phrase file in step with the user's faces while the option
 * is on: written when it is turned on, rewritten a moment after the faces or their readings
 * change (many changes in a row make one write), removed when it is turned off. After every
 * change to the file the input method is asked to read it again.
 */
class QuickPhraseSync final : public QObject {
    Q_OBJECT
  public:
    /** Gives the faces to write, with their readings, when a write is due. */
    using FaceSource = std::function<store::FaceReadingsList()>;

    /** How long after the last change the file is rewritten, in ms. */
    static constexpr int kDebounceMs = 400;

    explicit QuickPhraseSync(FaceSource source, QObject* parent = nullptr);
    ~QuickPhraseSync() override;

    /** On: writes the file now. Off: drops a pending write and removes the file. */
    void setEnabled(bool on);
    /**
     * On, with the file written after the pause instead of now: at start-up, where gathering
     * the faces would slow the first window down.
     */
    void enableLater();
    bool isEnabled() const { return m_enabled; }

    /** The faces or their readings changed: rewrite soon, when the option is on. */
    void facesChanged();

    /** A pending rewrite, now (before the program ends). */
    void flush();

    /** The file this keeps; store::quickPhrasePath() unless set for a test. */
    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    /** Why the last write or removal failed; empty after a success. */
    QString lastError() const { return m_error; }

  signals:
    /** The file was written, rewritten or removed. */
    void fileChanged();

  private:
    void write();

    FaceSource m_source;
    QString m_path;
    QString m_error;
    QTimer m_timer;
    bool m_enabled = false;
};

}  // namespace windows
