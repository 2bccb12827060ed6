// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/bus/portalrequest.h"
#include "desktop/paste/pastechord.h"
#include "desktop/paste/pastekeys.h"

namespace desktop {

/** Bounds of the portal's paste keys, in milliseconds. */
struct PortalTiming {
    /** Longest wait for the answer to one key event; past it the event counts as failed. */
    int keyLimitMs = 1000;
    /** A Start that took at least this long showed the user a consent dialog. */
    int dialogShownMs = 150;
    /** Time a consent dialog takes to close and give the focus back to the window below. */
    int dialogGoneMs = 500;
    /** How long the paste key is held down. */
    int keyHoldMs = kPasteKeyHoldMs;
    /** Pause after the warm-up event before the first chord. */
    int warmUpMs = 50;
    /** Longest wait for the session, the user's consent included. */
    int sessionLimitMs = 120000;
    /** A paste asked for longer ago than this, while the session was being made, no longer
        goes where the user clicked. */
    int stillWantedMs = 30000;
};

/**
 * The paste keys through the desktop's RemoteDesktop portal (GNOME, KDE), over D-Bus. The
 * session is made at the first paste (the desktop may ask the user's consent then) and kept
 * for the run; where the portal offers it, the consent is kept too, by a restore token
 * stored in tokenFile (readable by the user only). Keys go as evdev key codes, which sit in
 * the same place on every layout, one event after the portal answered the one before: it
 * handles calls on threads of its own, so events sent at once reach the compositor in any
 * order.
 */
class PortalKeyboard final : public QObject, public PasteKeys {
    Q_OBJECT
  public:
    /**
     * Asks whether the bus has a RemoteDesktop portal that offers a keyboard and answers
     * through done, from the event loop, unless context is gone by then. The bus may have to
     * start the portal first: that is waited for, up to limitMs.
     */
    static void checkAvailable(const QDBusConnection& bus, QObject* context,
                               std::function<void(bool)> done, int limitMs = kAvailableLimitMs);
    /** How long the availability is waited for by default. */
    static constexpr int kAvailableLimitMs = 10000;

    PortalKeyboard(const QDBusConnection& bus, const QString& tokenFile, PortalTiming timing = {},
                   QObject* parent = nullptr);
    ~PortalKeyboard() override;

    /** False once the portal refused or failed: nothing will be sent any more. */
    bool isUsable() const override { return !m_gaveUp; }
    /**
     * Sends Shift+Insert to the focused window, making the session first when there is none,
     * and answers once the portal has answered every key event. A refused or failed session
     * answers false and is not asked for again in this run.
     */
    void sendPaste(std::function<void(bool)> done) override;

  private slots:
    void sessionClosed();

  private:
    enum class Step { None, Create, Select, Start };
    struct Paste {
        std::function<void(bool)> done;
        qint64 askedAt = 0;
    };
    void request(Step step, const QString& method, const QVariantList& arguments,
                 QVariantMap options);
    void response(PortalAnswer answer, const QVariantMap& results);
    void started();
    void giveUp();
    /** Starts the next waiting paste when nothing else is under way. */
    void next();
    QDBusMessage keyCall(const KeyStep& step) const;
    /** At quit, in a chord: the releases it still owes, each answered before the next. */
    void releaseAtQuit();
    void sendKey(const KeyStep& step, std::function<void(bool)> answered);
    void sendStep();
    void stepAnswered(bool ok);
    /** Keys are done: a session the desktop ended meanwhile is let go now. */
    void typingDone();

    QDBusConnection m_bus;
    QString m_tokenFile;
    PortalTiming m_timing;
    QString m_session;      // object path once created
    bool m_usable = false;  // started, and the first events are through
    // The desktop ended the session while keys were under way: they finish on it first.
    bool m_closedMidChord = false;
    bool m_gaveUp = false;
    Step m_step = Step::None;
    QTimer m_sessionLimit;
    QElapsedTimer m_clock;
    qint64 m_startAskedAt = 0;
    std::deque<Paste> m_waiting;
    // The paste being typed: its events, the next one to send, how many were sent, and
    // whether all went so far.
    bool m_typing = false;
    std::vector<KeyStep> m_steps;
    std::size_t m_nextStep = 0;
    std::size_t m_sent = 0;
    // The last key event sent; at quit, its answer is waited for before any release.
    std::optional<QDBusPendingCall> m_lastKey;
    bool m_allWent = true;
    std::function<void(bool)> m_typed;
};

}  // namespace desktop
