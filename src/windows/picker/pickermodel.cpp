// SPDX-License-Identifier: MIT
#include "windows/picker/pickermodel.h"

#include <QSet>

#include "store/files/cp932.h"

namespace windows {

namespace {
// Gathers the slots' and the history's faces into one list without repeats and serves it to the
// picker's list view. candidatesFrom() only builds entries; setCandidates() stores them and has
// fillRows() copy them into m_rows, adding the key labels and the code page 932 mark. The view and
// the key lookup read m_rows alone, so new candidates show only once fillRows() has run.
constexpr int kKeyed = 10;

// Row 0 gives "1", row 8 "9" and row 9 (9 + 1) % 10 = "0"; later rows get an empty label.
QString keyLabelOf(int row) {
    return row < kKeyed ? QString::number((row + 1) % kKeyed) : QString();
}
}  // namespace

std::vector<PickerEntry> PickerModel::candidatesFrom(const std::array<kao::Kao, kao::kSlots>& faces,
                                                     const QStringList& history) {
    std::vector<PickerEntry> entries;
    // A face is listed once, however it was sent: from a slot with spaces around it, from
    // the library without, or by two slots.
    QSet<QString> listed;
    for (int k = 0; k < kao::kSlots; ++k) {
        const QString caption = kao::concat(faces[k]);
        if (caption.trimmed().isEmpty() || listed.contains(caption.trimmed())) continue;
        listed.insert(caption.trimmed());
        entries.push_back({caption, PickerEntry::Source::Slot, k, {}});
    }
    // A slot's face sent from the palette (spaced) or from the picker (as listed) is the slot's.
    for (const QString& face : history) {
        if (listed.contains(face.trimmed())) continue;
        listed.insert(face.trimmed());
        // Keeps its outer spaces, since this text is what gets sent; data() trims it for display.
        entries.push_back({face, PickerEntry::Source::History, -1, {}});
    }
    return entries;
}

void PickerModel::setCandidates(std::vector<PickerEntry> candidates) {
    m_candidates = std::move(candidates);
    fillRows();
}

void PickerModel::fillRows() {
    // A reset makes views drop their current row, so callers have to select one again afterwards.
    beginResetModel();
    m_rows.clear();
    for (const PickerEntry& candidate : m_candidates) {
        m_rows.push_back(candidate);
        // The row is already appended, so its index is size - 1.
        m_rows.back().keyLabel = keyLabelOf(int(m_rows.size()) - 1);
        int lost = 0;
        store::cp932::encode(candidate.face.trimmed(), &lost);
        m_rows.back().faceFileLoses = lost > 0;
    }
    endResetModel();
}

QString PickerModel::faceFileWarning() {
    return QStringLiteral(
        "顔文字ファイル（Shift_JIS）に保存できない文字があります。"
        "スロットに置いて保存すると、その文字は「?」になります。");
}

int PickerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const PickerEntry& row = m_rows[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return row.face.trimmed();
        case Qt::ToolTipRole:
            return row.faceFileLoses ? row.face.trimmed() + u'\n' + faceFileWarning()
                                     : row.face.trimmed();
        case KeyLabelRole:
            return row.keyLabel;
        case FaceFileLosesRole:
            return row.faceFileLoses;
        default:
            return {};
    }
}

// Stopping at kKeyed keeps an empty key from matching the empty labels further down. With three
// rows, "7" gives -1.
int PickerModel::rowOfKey(const QString& key) const {
    for (int row = 0; row < int(m_rows.size()) && row < kKeyed; ++row)
        if (m_rows[size_t(row)].keyLabel == key) return row;
    return -1;
}

}  // namespace windows
