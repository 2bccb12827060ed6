// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace desktop {

/** How a face handed to the input method ended. */
struct CommitAnswer {
    bool committed = false;
    /** The program whose field took it, or the last one seen when it was refused. */
    QString program;
    /** One word, for the log: "committed", "password-field", "no-addon", ... */
    QString reason;
};

/** What the input method said of the field that had the focus before one of ours took it. */
enum class FieldNoted {
    NotAsked,  // or no answer yet
    Takes,
    /** Not yet: its kind is known only at its next focus, as the picker's closing gives it. */
    MayTake,
    Refuses,  // a password field, one it cannot see or name, ...
};

/**
 * Writing a face straight into the field that has the focus, through the user's input method
 * (our fcitx5 addon): no clipboard, no keys. Where the input method or the addon is missing it
 * is simply not available, and the caller goes its usual way.
 */
class FaceCommit {
  public:
    virtual ~FaceCommit() = default;
    /** Whether the addon answered when last asked; cheap, never waits. */
    virtual bool isAvailable() const { return false; }
    /** Asks in the background whether the addon is there; isAvailable() follows the answer. */
    virtual void probe() {}
    /** Asks in the background about the field that has the focus now; fieldNoted() follows. */
    virtual void noteField() {}
    virtual FieldNoted fieldNoted() const { return FieldNoted::NotAsked; }
    /**
     * Commits face into the focused field of one of programs (of any program but ours when
     * empty), or into the first such field to take the focus within a moment, and calls done
     * once, from the event loop, with where it went or why not.
     */
    virtual void commit(const QString& face, const QStringList& programs,
                        std::function<void(const CommitAnswer&)> done);
};

/** The one for this session: through fcitx5 where the program has a session bus. */
std::unique_ptr<FaceCommit> createFaceCommit();

}  // namespace desktop
