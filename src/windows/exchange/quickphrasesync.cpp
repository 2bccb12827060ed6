// SPDX-License-Identifier: MIT
#include "windows/exchange/quickphrasesync.h"

#include "desktop/bus/inputmethod.h"
#include "store/ime/quickphrasefile.h"

namespace windows {

QuickPhraseSync::QuickPhraseSync(FaceSource source, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_path(store::quickPhrasePath()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDebounceMs);
    connect(&m_timer, &QTimer::timeout, this, &QuickPhraseSync::write);
}

QuickPhraseSync::~QuickPhraseSync() = default;

void QuickPhraseSync::setEnabled(bool on) {
    m_enabled = on;
    m_timer.stop();
    if (on) {
        write();
        return;
    }
    const store::PhraseFileResult result = store::removeQuickPhraseFile(m_path, &m_error);
    if (result == store::PhraseFileResult::Failed) return;
    m_error.clear();
    if (result == store::PhraseFileResult::Changed) {
        desktop::reloadInputMethodPhrases();
        emit fileChanged();
    }
}

void QuickPhraseSync::enableLater() {
    m_enabled = true;
    m_timer.start();
}

void QuickPhraseSync::facesChanged() {
    if (m_enabled) m_timer.start();
}

void QuickPhraseSync::flush() {
    if (m_timer.isActive()) {
        m_timer.stop();
        write();
    }
}

void QuickPhraseSync::write() {
    if (!m_enabled) return;
    const store::PhraseFileResult result = store::writeQuickPhraseFile(
        m_path, m_source ? m_source() : store::FaceReadingsList{}, &m_error);
    if (result == store::PhraseFileResult::Failed) return;
    m_error.clear();
    if (result == store::PhraseFileResult::Changed) {
        desktop::reloadInputMethodPhrases();
        emit fileChanged();
    }
}

}  // namespace windows
