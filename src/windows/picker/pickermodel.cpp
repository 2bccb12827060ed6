// SPDX-License-Identifier: MIT
#include "windows/picker/pickermodel.h"

namespace windows {

namespace {
constexpr int kKeyed = 10;

QString keyLabelOf(int row) {
    return row < kKeyed ? QString::number((row + 1) % kKeyed) : QString();
}
}  // namespace

std::vector<PickerEntry> PickerModel::candidatesFrom(const std::array<kao::Kao, kao::kSlots>& faces,
                                                     const QStringList& history) {
    std::vector<PickerEntry> entries;
    QStringList sentBySlots;
    for (int k = 0; k < kao::kSlots; ++k) {
        const QString caption = kao::concat(faces[k]);
        if (caption.trimmed().isEmpty()) continue;
        entries.push_back({caption, PickerEntry::Source::Slot, k, {}});
        sentBySlots << caption.trimmed();
    }
    // A slot's face sent from the palette (spaced) or from the picker (as listed) is the slot's.
    for (const QString& face : history) {
        if (sentBySlots.contains(face.trimmed())) continue;
        entries.push_back({face, PickerEntry::Source::History, -1, {}});
    }
    return entries;
}

void PickerModel::setCandidates(std::vector<PickerEntry> candidates) {
    m_candidates = std::move(candidates);
    refilter();
}

void PickerModel::setFilter(Filter filter) {
    m_filter = std::move(filter);
    refilter();
}

void PickerModel::refilter() {
    beginResetModel();
    m_rows.clear();
    for (const PickerEntry& candidate : m_candidates) {
        if (m_filter && !m_filter(candidate)) continue;
        m_rows.push_back(candidate);
        m_rows.back().keyLabel = keyLabelOf(int(m_rows.size()) - 1);
    }
    endResetModel();
}

int PickerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const PickerEntry& row = m_rows[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return row.face.trimmed();
        case KeyLabelRole:
            return row.keyLabel;
        default:
            return {};
    }
}

int PickerModel::rowOfKey(const QString& key) const {
    for (int row = 0; row < int(m_rows.size()) && row < kKeyed; ++row)
        if (m_rows[size_t(row)].keyLabel == key) return row;
    return -1;
}

}  // namespace windows
