// SPDX-License-Identifier: MIT
#include "store/settingsstore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <cmath>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/keys.h"
#include "store/plaintext.h"

namespace store {

namespace {

constexpr char kTrue[] = "True";
constexpr char kFalse[] = "False";
constexpr char kFirstRun[] = "0";

QString path(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

std::unique_ptr<QSettings> openArea(const char* area) {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QString::fromLatin1(area));
    // Only the user's own tree counts; a system-wide file must not supply values.
    settings->setFallbacksEnabled(false);
    return settings;
}

// Single precision as text: seven significant digits, no exponent for window positions.
QString twipsText(float twips) {
    return QString::number(twips, 'g', 7);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The soft limit on the size of a file this process writes; 0 when there is none.
quint64 fileSizeLimit() {
#if defined(Q_OS_UNIX)
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return quint64(limit.rlim_cur);
#endif
    return 0;
}

// Puts the file back as it was before a write that was cut short; unbuffered, so a short
// write shows.
void restoreFile(const QString& path, const QByteArray& bytes, bool existed) {
    if (!existed) {
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size())
        file.commit();
    else
        file.cancelWriting();
}

}  // namespace

SettingsStore::SettingsStore()
    : m_picoran(openArea(keys::kAreaPicoran)), m_common(openArea(keys::kAreaCommon)) {}

SettingsStore::~SettingsStore() = default;

QSettings& SettingsStore::settings(Area area) const {
    return area == Area::Common ? *m_common : *m_picoran;
}

QString SettingsStore::read(Area area, const QString& section, const QString& key,
                            const QString& def) const {
    const QVariant value = settings(area).value(path(section, key));
    if (!value.isValid()) return def;
    // A hand-edited value with an unquoted comma comes back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

void SettingsStore::write(Area area, const QString& section, const QString& key,
                          const QString& text) {
    settings(area).setValue(path(section, key), text);
}

bool SettingsStore::readBool(Area area, const QString& section, const QString& key,
                             bool def) const {
    const QString text = read(area, section, key, QString()).trimmed();
    if (text.compare(QLatin1String(kTrue), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String(kFalse), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number != 0 : def;
}

void SettingsStore::writeBool(Area area, const QString& section, const QString& key, bool on) {
    write(area, section, key, QLatin1String(on ? kTrue : kFalse));
}

int SettingsStore::readInt(Area area, const QString& section, const QString& key, int def,
                           std::initializer_list<int> allowed) const {
    bool ok = false;
    const int value = read(area, section, key, QString()).trimmed().toInt(&ok);
    if (!ok) return def;
    if (allowed.size() > 0 && std::find(allowed.begin(), allowed.end(), value) == allowed.end())
        return def;
    return value;
}

void SettingsStore::writeInt(Area area, const QString& section, const QString& key, int value) {
    write(area, section, key, QString::number(value));
}

double SettingsStore::readTwips(Area area, const QString& section, const QString& key,
                                double def) const {
    bool ok = false;
    const float value = read(area, section, key, QString()).trimmed().toFloat(&ok);
    // The default goes through the same text form as a stored value.
    return ok && std::isfinite(value) ? value : twipsAsStored(def);
}

double SettingsStore::twipsAsStored(double twips) {
    return twipsText(float(twips)).toFloat();
}

void SettingsStore::writeTwips(Area area, const QString& section, const QString& key,
                               double twips) {
    write(area, section, key, twipsText(float(twips)));
}

QDateTime SettingsStore::readDate(Area area, const QString& section, const QString& key) const {
    const QString text = read(area, section, key, QLatin1String(kFirstRun)).trimmed();
    if (text == QLatin1String(kFirstRun)) return {};
    // Any other text means the program has run before; treating a damaged date as a first
    // run would seed the defaults over the user's first four faces.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    return when.isValid() ? when : QDateTime::currentDateTime();
}

void SettingsStore::writeDate(Area area, const QString& section, const QString& key,
                              const QDateTime& when) {
    write(area, section, key,
          when.isValid() ? when.toString(Qt::ISODate) : QLatin1String(kFirstRun));
}

bool SettingsStore::sync(QString* failedFile) {
    bool ok = true;
    for (QSettings* settings : {m_picoran.get(), m_common.get()}) {
        // Qt commits a settings file whose last write came up short and reports no error
        // (QTBUG-75077). Under a file-size limit, with SIGXFSZ ignored, such a file ends
        // exactly at the limit: then the file as it was is put back and the sync fails.
        const QString path = settings->fileName();
        const quint64 limit = fileSizeLimit();
        const bool existed = QFileInfo::exists(path);
        const QByteArray before = limit ? fileBytes(path) : QByteArray();
        settings->sync();
        // A file that did not parse when it was read leaves FormatError behind even though
        // it is then written whole, and Qt reports no later error for it: such a file has
        // failed only when it cannot be written.
        const QSettings::Status status = settings->status();
        bool failed = status == QSettings::AccessError ||
                      (status == QSettings::FormatError && !settings->isWritable());
        if (!failed && limit && quint64(QFileInfo(path).size()) >= limit) {
            failed = true;
            restoreFile(path, before, existed);
        }
        if (failed && ok) {
            ok = false;
            if (failedFile) *failedFile = settings->fileName();
        }
    }
    return ok;
}

QString SettingsStore::fileName(Area area) const {
    return settings(area).fileName();
}

void loadBuhinLists(const SettingsStore& store, kao::FaceEditor& editor) {
    std::array<QStringList, kao::kColumns> table;
    for (int c = 0; c < kao::kColumns; ++c)
        for (int e = 0; e < kao::kStoredEntries; ++e)
            table[c] << withoutControlChars(store.read(
                Area::Picoran, QLatin1String(keys::kCboBuhin), keys::indexKey(c, e), QString()));
    for (int c = 0; c < kao::kColumns; ++c) editor.setEntryRange(c, 0, table[c]);
}

void saveBuhinLists(SettingsStore& store, const kao::FaceEditor& editor) {
    for (int c = 0; c < kao::kColumns; ++c)
        for (int e = 0; e < kao::kStoredEntries; ++e)
            store.write(Area::Picoran, QLatin1String(keys::kCboBuhin), keys::indexKey(c, e),
                        editor.list(c).at(e));
}

void loadKaoSlots(const SettingsStore& store, kao::KaoSlots& kaoSlots) {
    for (int k = 0; k < kao::kSlots; ++k) {
        kao::Kao face;
        for (int c = 0; c < kao::kColumns; ++c)
            face[c] = withoutControlChars(
                store.read(Area::Picoran, QLatin1String(keys::kKao), keys::indexKey(k, c), {}));
        kaoSlots.setSlot(k, face);
    }
}

void saveKaoSlots(SettingsStore& store, const kao::KaoSlots& kaoSlots) {
    for (int k = 0; k < kao::kSlots; ++k)
        for (int c = 0; c < kao::kColumns; ++c)
            store.write(Area::Picoran, QLatin1String(keys::kKao), keys::indexKey(k, c),
                        kaoSlots.slot(k)[c]);
}

void loadLastKao(const SettingsStore& store, kao::FaceEditor& editor) {
    kao::Kao face;
    for (int i = 0; i < kao::kColumns; ++i)
        face[i] = withoutControlChars(
            store.read(Area::Picoran, QLatin1String(keys::kLastKao), QString::number(i), {}));
    editor.setLastKao(face);
}

void saveLastKao(SettingsStore& store, const kao::Kao& kao) {
    for (int i = 0; i < kao::kColumns; ++i)
        store.write(Area::Picoran, QLatin1String(keys::kLastKao), QString::number(i), kao[i]);
}

}  // namespace store
