// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <array>
#include <vector>

#include "kao/kao.h"

namespace windows {

/** One face the picker offers. */
struct PickerEntry {
    enum class Source { Slot, History };
    /** The face as shown; for a history entry also the text sent. */
    QString face;
    Source source = Source::History;
    /** With Source::Slot: the slot picked, which sends its composed face. */
    int slot = -1;
    /** "1" to "9" and "0" for the first ten rows shown, else empty; set by the model. */
    QString keyLabel;
    /** A face file cannot hold every character of the face; set by the model. */
    bool faceFileLoses = false;

    bool operator==(const PickerEntry&) const = default;
};

/**
 * The faces of the picker, in order, with the key that picks each: the candidates, narrowed
 * by an optional filter (a search), numbered after filtering so the keys always name the
 * first ten rows shown.
 */
class PickerModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { KeyLabelRole = Qt::UserRole + 1, FaceFileLosesRole };

    /** Why a face is marked: a face file (code page 932) cannot hold all its characters. */
    static QString faceFileWarning();

    explicit PickerModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    /**
     * The slots' faces (empty slots left out), then the history's, newest first, each face
     * once whatever spaces it was sent with.
     */
    static std::vector<PickerEntry> candidatesFrom(const std::array<kao::Kao, kao::kSlots>& faces,
                                                   const QStringList& history);

    void setCandidates(std::vector<PickerEntry> candidates);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const PickerEntry& entry(int row) const { return m_rows.at(size_t(row)); }
    /** The row the key picks ("1" to "9", "0"), or -1. */
    int rowOfKey(const QString& key) const;

  private:
    void fillRows();

    std::vector<PickerEntry> m_candidates;
    std::vector<PickerEntry> m_rows;
};

}  // namespace windows
