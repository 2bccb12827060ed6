// SPDX-License-Identifier: MIT
#include "kao/facehistory.h"

namespace kao {

void FaceHistory::add(const QString& face) {
    if (face.trimmed().isEmpty()) return;
    if (!m_faces.isEmpty() && m_faces.first() == face) return;
    m_faces.removeAll(face);
    m_faces.prepend(face);
    while (m_faces.size() > kMaxFaces) m_faces.removeLast();
    emit changed();
}

void FaceHistory::setFaces(const QStringList& faces) {
    QStringList kept;
    for (const QString& face : faces) {
        if (face.trimmed().isEmpty() || kept.contains(face)) continue;
        kept.append(face);
        if (kept.size() == kMaxFaces) break;
    }
    if (kept == m_faces) return;
    m_faces = kept;
    emit changed();
}

}  // namespace kao
