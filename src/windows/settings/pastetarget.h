// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

namespace store {
class SettingsStore;
}

namespace windows {

/**
 * The paste target: the beginning of the title of the window a click on a palette face
 * pastes into, and its place in the store. The main window sets it, the palette pastes
 * with it; empty when the user set none.
 */
class PasteTarget final : public QObject {
    Q_OBJECT
  public:
    explicit PasteTarget(store::SettingsStore& store, QObject* parent = nullptr);

    QString prefix() const { return m_prefix; }
    bool isSet() const { return !m_prefix.isEmpty(); }

    /** Takes the stored prefix. */
    void load();
    /** Takes a prefix without storing it. */
    void setPrefix(const QString& prefix);
    /** Takes a prefix and stores it. */
    void storePrefix(const QString& prefix);

  signals:
    /** Whenever a prefix was taken, changed or not. */
    void prefixSet(const QString& prefix);

  private:
    store::SettingsStore& m_store;
    QString m_prefix;
};

}  // namespace windows
