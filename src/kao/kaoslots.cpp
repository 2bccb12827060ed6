// SPDX-License-Identifier: MIT
#include "kao/kaoslots.h"

#include "kao/faceeditor.h"

namespace kao {

KaoSlots::KaoSlots(FaceEditor& editor, QObject* parent) : QObject(parent), m_editor(editor) {}

QStringList KaoSlots::faceTexts() const {
    QStringList out;
    for (const Kao& kao : m_slots)
        if (const QString face = concat(kao).trimmed(); !face.isEmpty()) out << face;
    return out;
}

void KaoSlots::refreshKaoButton(int k) {
    // Callers rely on the editor holding slot k afterwards.
    m_editor.setKao(m_slots.at(k));
    m_captions.at(k) = concat(m_editor.currentKao());
    emit captionChanged(k, m_captions[k]);
}

void KaoSlots::pickKao(int k, bool toClipboard) {
    m_editor.saveUndo();
    m_editor.setKao(m_slots.at(k));
    m_editor.copyGousei(toClipboard);
}

void KaoSlots::pressFace(int k, int button, bool toClipboard) {
    m_editor.saveUndo();
    if (button == kLeft || button == kNoButton) {
        emit dragStarted(k);
        pickKao(k, toClipboard);
    } else if (button == kRight) {
        m_popSlot = k;
        emit popupRequested(k);
    }
}

void KaoSlots::writeToPopSlot() {
    writeFace(m_popSlot, m_editor.currentKao());
}

void KaoSlots::writeFace(int k, const Kao& kao) {
    m_editor.setLastKaoAndEnableUndo(m_slots.at(k));
    m_slots.at(k) = kao;
    refreshKaoButton(k);
    emit remeasureRequested();
}

void KaoSlots::registerFace(int k, const Kao& kao) {
    m_slots.at(k) = kao;
    // The caption a refresh would show; the editor is not the way there.
    m_captions.at(k) = concat(kao);
    emit captionChanged(k, m_captions[k]);
    emit remeasureRequested();
}

void KaoSlots::clearPopSlot() {
    m_editor.setLastKaoAndEnableUndo(m_slots.at(m_popSlot));
    m_slots[m_popSlot] = Kao{};
    refreshKaoButton(m_popSlot);
}

void KaoSlots::replaceAll(const std::array<Kao, kSlots>& faces) {
    for (int k = 0; k < kSlots; ++k) {
        m_slots[k] = faces[k];
        refreshKaoButton(k);
    }
    emit remeasureRequested();
}

}  // namespace kao
