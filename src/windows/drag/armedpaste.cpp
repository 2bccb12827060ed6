// SPDX-License-Identifier: MIT
#include "windows/drag/armedpaste.h"

#include <utility>

namespace windows {

void ArmedPaste::arm(std::int64_t nowMs) {
    m_state = State::Armed;
    m_armedUntil = nowMs + m_timing.armedMs;
    m_lastTick = nowMs;
}

bool ArmedPaste::disarm() {
    const bool was = isArmed();
    m_state = State::Idle;
    return was;
}

ArmedStep ArmedPaste::deactivated(std::int64_t nowMs, bool anyHeld) {
    if (m_state != State::Armed) return ArmedStep::Nothing;
    if (nowMs >= m_armedUntil) {
        m_state = State::Idle;
        return ArmedStep::Expired;
    }
    m_state = State::Clicked;
    m_clickedAt = nowMs;
    m_settleFrom = nowMs;
    m_held = false;
    return tick(nowMs, anyHeld);
}

void ArmedPaste::activated() {
    if (m_state == State::Clicked) m_state = State::Idle;
}

ArmedStep ArmedPaste::tick(std::int64_t nowMs, bool anyHeld) {
    m_lastTick = nowMs;
    switch (m_state) {
        case State::Idle:
            return ArmedStep::Nothing;
        case State::Armed:
            if (nowMs < m_armedUntil) return ArmedStep::Nothing;
            m_state = State::Idle;
            return ArmedStep::Expired;
        case State::Clicked:
            break;
    }
    if (anyHeld) {
        m_held = true;
        if (nowMs - m_clickedAt < m_timing.heldLimitMs) return ArmedStep::Nothing;
        m_state = State::Idle;
        return ArmedStep::Expired;
    }
    // Let go: the settle starts over from the first look that found nothing held, which is
    // no earlier than the release itself.
    if (std::exchange(m_held, false)) m_settleFrom = nowMs;
    if (nowMs - m_settleFrom < m_timing.settleMs) return ArmedStep::Nothing;
    m_state = State::Idle;
    return ArmedStep::Paste;
}

std::optional<std::int64_t> ArmedPaste::nextTickAt() const {
    switch (m_state) {
        case State::Idle:
            return std::nullopt;
        case State::Armed:
            return m_armedUntil;
        case State::Clicked:
            break;
    }
    const std::int64_t settled = m_settleFrom + m_timing.settleMs;
    return !m_held && m_lastTick < settled ? settled : m_lastTick + m_timing.pollMs;
}

}  // namespace windows
