// SPDX-License-Identifier: MIT
#pragma once

#include <fcitx-utils/dbus/bus.h>
#include <fcitx-utils/dbus/message.h>
#include <fcitx-utils/event.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx-utils/trackableobject.h>
#include <fcitx/addoninstance.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/instance.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fcitx5/facerules.h"

namespace facecommit {

/**
 * The addon: commits a face handed over by our program into the field that has the focus,
 * or into the first suitable one to gain it within a bounded wait, and answers where it went.
 * Its object lives on the bus connection of fcitx5's D-Bus module, which owns the framework's
 * own name but none of the portal names sandboxed programs may reach; every call still
 * carries the key only our user's processes can read.
 */
class FaceCommitModule final : public fcitx::AddonInstance {
  public:
    explicit FaceCommitModule(fcitx::Instance* instance);
    ~FaceCommitModule() override;

  private:
    struct Pending {
        fcitx::dbus::Message reply;
        std::string text;
        std::vector<std::string> programs;
        std::string own;
        std::string seenProgram;
        std::string_view reason;
    };

    bool onMessage(fcitx::dbus::Message& message);
    void onCommit(fcitx::dbus::Message& message);
    void onFocused(fcitx::dbus::Message& message);
    /** Commits into or refuses ic for the waiting call; false when it waits on. */
    bool offer(fcitx::InputContext* ic);
    /** Gives ic, which has the focus now (or, without one, whichever field has it then), a
        moment to say what it is, then offers it; what it says starts the moment anew. */
    void settle(fcitx::InputContext* ic);
    /** Offers the field that took the focus last, once it has settled. */
    void offerArrived();
    FieldKind kindOf(const fcitx::InputContext* ic) const;
    void answer(bool committed, std::string program, std::string_view reason);
    static void reply(fcitx::dbus::Message& reply, bool committed, const std::string& program,
                      std::string_view reason);

    fcitx::Instance* m_instance;
    std::string m_runtimeDir;
    std::string m_key;
    std::unique_ptr<fcitx::dbus::Slot> m_object;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>> m_focusWatch;
    std::unique_ptr<fcitx::EventSourceTime> m_timeout;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>> m_focusOutWatch;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>> m_capabilityWatch;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>> m_destroyWatch;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>> m_keyWatch;
    std::unique_ptr<fcitx::EventSourceTime> m_settle;
    fcitx::TrackableObjectReference<fcitx::InputContext> m_arrived;
    std::optional<Pending> m_pending;
    RateLimit m_rate;
    FieldKinds m_kinds;
};

}  // namespace facecommit
