// SPDX-License-Identifier: MIT
#include "fcitx5/facecommitmodule.h"

#include <dbus_public.h>
#include <fcitx-utils/capabilityflags.h>
#include <fcitx-utils/log.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/inputcontextmanager.h>

#include <cstdlib>
#include <ctime>

#include "fcitx5/facecommitprotocol.h"
#include "fcitx5/keyfile.h"

namespace facecommit {

namespace {

FCITX_DEFINE_LOG_CATEGORY(lcFace, "picoran");

// How late fcitx5's event loop may run our timers. An accuracy of 0 means its default, a
// quarter of a second (sd-event's), which an idle loop takes in full: a 15 ms settle then
// came after 200 ms on sway.
constexpr uint64_t kTimerAccuracyUs = 1000;

}  // namespace

FieldKind FaceCommitModule::kindOf(const fcitx::InputContext* ic) const {
    if (!ic) return {};
    const fcitx::CapabilityFlags flags = ic->capabilityFlags();
    return {flags.testAny(fcitx::CapabilityFlag::PasswordOrSensitive),
            flags.test(fcitx::CapabilityFlag::Disable), m_kinds.isUnknown(ic)};
}

FaceCommitModule::FaceCommitModule(fcitx::Instance* instance) : m_instance(instance) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    m_runtimeDir = runtime ? runtime : "";
    std::string error;
    m_key = writeKeyFile(m_runtimeDir, &error);
    if (m_key.empty()) FCITX_LOGC(lcFace, Warn) << "no face will be committed: " << error;

    fcitx::AddonInstance* dbus = instance->addonManager().addon("dbus", true);
    fcitx::dbus::Bus* bus = dbus ? dbus->call<fcitx::IDBusModule::bus>() : nullptr;
    if (!bus) {
        FCITX_LOGC(lcFace, Warn) << "no bus connection: the addon is not reachable";
        return;
    }
    m_object = bus->addObject(kPath, [this](fcitx::dbus::Message& m) { return onMessage(m); });
    // A field that gains the focus is judged once its frontend has said what it is: Qt's
    // tells a password field's flags only after the focus, in a message of their own. A field
    // that has typed said so with its keys, and takes the face at once.
    m_focusWatch = instance->watchEvent(
        fcitx::EventType::InputContextFocusIn, fcitx::EventWatcherPhase::Default,
        [this](fcitx::Event& event) {
            fcitx::InputContext* ic = static_cast<fcitx::InputContextEvent&>(event).inputContext();
            m_kinds.focusIn(ic, ic->capabilityFlags().toInteger());
            if (!m_pending) return;
            if (!m_kinds.hasSaid(ic)) {
                settle(ic);
                return;
            }
            m_settle.reset();
            m_arrived = {};
            offer(ic);
        });
    m_keyWatch = instance->watchEvent(
        fcitx::EventType::InputContextKeyEvent, fcitx::EventWatcherPhase::PreInputMethod,
        [this](fcitx::Event& event) {
            m_kinds.keyTyped(static_cast<fcitx::InputContextEvent&>(event).inputContext());
        });
    // A program may get the focus back before it has let it go, and tell fcitx5 nothing new:
    // when our window's field lets go, the field still focused is the one.
    m_focusOutWatch =
        instance->watchEvent(fcitx::EventType::InputContextFocusOut,
                             fcitx::EventWatcherPhase::PostInputMethod, [this](fcitx::Event&) {
                                 if (m_pending && !m_settle) settle(nullptr);
                             });
    m_capabilityWatch = instance->watchEvent(
        fcitx::EventType::InputContextCapabilityChanged, fcitx::EventWatcherPhase::Default,
        [this](fcitx::Event& event) {
            auto& changed = static_cast<fcitx::CapabilityChangedEvent&>(event);
            m_kinds.capabilityChanged(changed.inputContext(), changed.oldFlags().toInteger());
            // More may follow: Qt's frontend sends each flag it changes on its own, the
            // password flag after the one that enables the input method.
            if (m_pending && m_settle && m_arrived.isValid() &&
                changed.inputContext() == m_arrived.get())
                m_settle->setTime(fcitx::now(CLOCK_MONOTONIC) + kSettleUs);
        });
    m_destroyWatch = instance->watchEvent(
        fcitx::EventType::InputContextDestroyed, fcitx::EventWatcherPhase::Default,
        [this](fcitx::Event& event) {
            m_kinds.destroyed(static_cast<fcitx::InputContextEvent&>(event).inputContext());
        });
}

void FaceCommitModule::settle(fcitx::InputContext* ic) {
    m_arrived = ic ? ic->watch() : fcitx::TrackableObjectReference<fcitx::InputContext>();
    m_settle = m_instance->eventLoop().addTimeEvent(
        CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + kSettleUs, kTimerAccuracyUs,
        [this](fcitx::EventSourceTime*, uint64_t) {
            offerArrived();
            return true;
        });
}

void FaceCommitModule::offerArrived() {
    auto arrived = std::move(m_arrived);
    m_arrived = {};
    // Dropped from within its own callback as fcitx5's modules do.
    m_settle.reset();
    if (!m_pending) return;
    if (arrived.isValid()) {
        if (arrived.get()->hasFocus()) offer(arrived.get());
    } else {
        offer(m_instance->inputContextManager().lastFocusedInputContext());
    }
}

FaceCommitModule::~FaceCommitModule() {
    if (m_pending) answer(false, m_pending->seenProgram, reason::kNoFocus);
    removeKeyFile(m_runtimeDir, m_key);
}

bool FaceCommitModule::onMessage(fcitx::dbus::Message& message) {
    if (message.type() != fcitx::dbus::MessageType::MethodCall || message.interface() != kInterface)
        return false;
    if (message.member() == kPing && message.signature().empty()) {
        auto reply = message.createReply();
        reply << uint32_t(kVersion);
        reply.send();
        return true;
    }
    if (message.member() == kCommit && message.signature() == "ssass") {
        onCommit(message);
        return true;
    }
    if (message.member() == kFocused && message.signature() == "ss") {
        onFocused(message);
        return true;
    }
    return false;  // an unknown method, or wrong arguments: the bus says so
}

void FaceCommitModule::onCommit(fcitx::dbus::Message& message) {
    std::string key;
    std::string text;
    std::vector<std::string> programs;
    std::string own;
    message >> key >> text >> programs >> own;
    auto replyNow = [&message](std::string_view reason) {
        auto r = message.createReply();
        reply(r, false, {}, reason);
    };
    if (!message || m_key.empty() || !sameKey(key, m_key)) return replyNow(reason::kNotAllowed);
    if (!m_rate.allow(fcitx::now(CLOCK_MONOTONIC))) return replyNow(reason::kTooFast);
    if (const std::string_view refused = checkText(text); !refused.empty())
        return replyNow(refused);
    if (m_pending) return replyNow(reason::kBusy);

    m_pending =
        Pending{message.createReply(), std::move(text), std::move(programs), std::move(own), {},
                reason::kNoFocus};
    if (offer(m_instance->inputContextManager().lastFocusedInputContext())) return;
    m_timeout = m_instance->eventLoop().addTimeEvent(
        CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + kFocusWaitUs, kTimerAccuracyUs,
        [this](fcitx::EventSourceTime*, uint64_t) {
            if (m_pending) answer(false, m_pending->seenProgram, m_pending->reason);
            return true;
        });
}

void FaceCommitModule::onFocused(fcitx::dbus::Message& message) {
    std::string key;
    std::string own;
    message >> key >> own;
    auto r = message.createReply();
    if (!message || m_key.empty() || !sameKey(key, m_key)) {
        r << false << std::string() << std::string(reason::kNotAllowed);
        r.send();
        return;
    }
    fcitx::InputContext* ic = m_instance->inputContextManager().lastFocusedInputContext();
    const bool focused = ic && ic->hasFocus();
    const std::string program = focused ? ic->program() : std::string();
    const FieldVerdict verdict =
        judgeField(focused, program, focused ? kindOf(ic) : FieldKind{}, {}, own);
    r << (verdict.verdict == Verdict::Commit) << program << std::string(verdict.reason);
    r.send();
}

bool FaceCommitModule::offer(fcitx::InputContext* ic) {
    const bool focused = ic && ic->hasFocus();
    const std::string program = focused ? ic->program() : std::string();
    const FieldVerdict verdict = judgeField(focused, program, focused ? kindOf(ic) : FieldKind{},
                                            m_pending->programs, m_pending->own);
    switch (verdict.verdict) {
        case Verdict::Wait:
            m_pending->seenProgram = program;
            m_pending->reason = verdict.reason;
            return false;
        case Verdict::Refuse:
            answer(false, program, verdict.reason);
            return true;
        case Verdict::Commit:
            FCITX_LOGC(lcFace, Debug) << "field's capabilities: " << std::hex
                                      << ic->capabilityFlags().toInteger() << std::dec;
            ic->commitString(m_pending->text);
            answer(true, program, verdict.reason);
            return true;
    }
    return false;
}

// program by value: it may be the waiting call's own, which moves out below.
void FaceCommitModule::answer(bool committed, std::string program, std::string_view reason) {
    FCITX_LOGC(lcFace, Debug) << (committed ? "committed to " : "not committed to ") << program
                              << ": " << reason;
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    m_timeout.reset();
    m_settle.reset();
    reply(pending.reply, committed, program, reason);
}

void FaceCommitModule::reply(fcitx::dbus::Message& reply, bool committed,
                             const std::string& program, std::string_view reason) {
    reply << committed << program << std::string(reason);
    reply.send();
}

class FaceCommitFactory final : public fcitx::AddonFactory {
    fcitx::AddonInstance* create(fcitx::AddonManager* manager) override {
        return new FaceCommitModule(manager->instance());
    }
};

}  // namespace facecommit

FCITX_ADDON_FACTORY(facecommit::FaceCommitFactory)
