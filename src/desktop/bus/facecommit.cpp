// SPDX-License-Identifier: MIT
#include "desktop/bus/facecommit.h"

#include <QTimer>

#ifdef PICORAN_HAVE_DBUS
#include "desktop/bus/fcitxfacecommit.h"
#endif

namespace desktop {

void FaceCommit::commit(const QString& face, const QStringList& programs,
                        std::function<void(const CommitAnswer&)> done) {
    (void)face;
    (void)programs;
    const CommitAnswer none{false, {}, QStringLiteral("no-addon")};
    QTimer::singleShot(0, [done = std::move(done), none] { done(none); });
}

std::unique_ptr<FaceCommit> createFaceCommit() {
#ifdef PICORAN_HAVE_DBUS
    return std::make_unique<FcitxFaceCommit>();
#else
    return std::make_unique<FaceCommit>();
#endif
}

}  // namespace desktop
