// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>

namespace kao {

/**
 * The faces sent most recently, newest first, each once: a face sent again moves to the
 * front, and the oldest falls off past kMaxFaces. The texts are kept as they were copied.
 */
class FaceHistory final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxFaces = 32;

    explicit FaceHistory(QObject* parent = nullptr) : QObject(parent) {}

    const QStringList& faces() const { return m_faces; }
    /** A face was sent. Blank texts are not faces and are left out. */
    void add(const QString& face);
    /** Replaces the whole history (loading it), newest first, keeping the rules of add(). */
    void setFaces(const QStringList& faces);

  signals:
    void changed();

  private:
    QStringList m_faces;
};

}  // namespace kao
