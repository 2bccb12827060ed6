// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>

#include "desktop/bus/facecommit.h"

namespace desktop {

/**
 * The face handed to our fcitx5 addon on the session bus, with the key the addon wrote into
 * the runtime folder (a program that cannot read it, a sandboxed one, is refused). fcitx5 is
 * never started for it.
 */
class FcitxFaceCommit final : public QObject, public FaceCommit {
    Q_OBJECT
  public:
    /** Not available until probe() has had its answer. */
    explicit FcitxFaceCommit(QObject* parent = nullptr);

    bool isAvailable() const override;
    void probe() override;
    void noteField() override;
    FieldNoted fieldNoted() const override { return m_noted; }
    void commit(const QString& face, const QStringList& programs,
                std::function<void(const CommitAnswer&)> done) override;

    /** The key file's path: in $XDG_RUNTIME_DIR; empty without one. */
    static QString keyPath();
    /** What the addon's answer about the focused field says (its takes and reason). */
    static FieldNoted noted(bool takes, const QString& reason);

  private:
    bool m_available = false;
    FieldNoted m_noted = FieldNoted::NotAsked;
    quint64 m_noteSerial = 0;
};

}  // namespace desktop
