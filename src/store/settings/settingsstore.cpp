// SPDX-License-Identifier: MIT
#include "store/settings/settingsstore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>
#include <cmath>

#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "kao/kaoslots.h"
#include "store/files/durablewrite.h"
#include "store/files/inidocument.h"
#include "store/files/plaintext.h"
#include "store/files/storelog.h"
#include "store/settings/keys.h"

namespace store {

namespace {

constexpr char kTrue[] = "True";
constexpr char kFalse[] = "False";
constexpr char kFirstRun[] = "0";

QString path(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

// Single precision as text: seven significant digits, no exponent for window positions.
QString twipsText(float twips) {
    return QString::number(twips, 'g', 7);
}

QString passwdHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, Qt::Uninitialized);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 ||
        !found || !found->pw_dir || !*found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

// The whole file, or errno. A file that is not a plain file (a folder, a pipe) is not read:
// a pipe could wait forever.
int readWhole(const QString& path, QByteArray* out, bool* exists) {
    *exists = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *exists = errno != ENOENT && errno != ENOTDIR;
        return *exists ? errno : 0;
    }
    *exists = true;
    struct stat info = {};
    int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
    while (!error) {
        char chunk[65536];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        out->append(chunk, n);
    }
    ::close(fd);
    return error;
}

}  // namespace

QString settingsFolder() {
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // A relative path is no place at all (XDG base directories).
    if (xdg.startsWith('/')) return QDir::cleanPath(QFile::decodeName(xdg));
    QString home = QFile::decodeName(qgetenv("HOME"));
    if (home.isEmpty()) home = passwdHome();
    if (home.isEmpty()) return {};
    return QDir::cleanPath(home + QStringLiteral("/.config"));
}

struct SettingsStore::AreaFile {
    QString path;
    IniDocument doc;
    bool dirty = false;
    // A file that could not be read and could not be renamed aside: never written over.
    int blocked = 0;
};

SettingsStore::SettingsStore(Access access) : SettingsStore(settingsFolder(), access) {}

SettingsStore::SettingsStore(const QString& folder, Access access)
    : m_folder(folder),
      m_access(access),
      m_picoran(std::make_unique<AreaFile>()),
      m_common(std::make_unique<AreaFile>()) {
    const QString base = m_folder.isEmpty() ? QString() : m_folder + QLatin1Char('/');
    m_picoran->path = base + QLatin1String(keys::kAreaPicoran) + QLatin1String(".conf");
    m_common->path = base + QLatin1String(keys::kAreaCommon) + QLatin1String(".conf");
    load(*m_picoran);
    load(*m_common);
}

SettingsStore::~SettingsStore() {
    sync();
}

void SettingsStore::load(AreaFile& area) {
    if (m_folder.isEmpty()) {
        area.blocked = ENOENT;
        return;
    }
    QByteArray bytes;
    bool exists = false;
    const int error = readWhole(area.path, &bytes, &exists);
    if (error == EISDIR) return;  // nothing of ours; writing it fails and says so
    IniDocument::Problems problems;
    if (!error) area.doc = IniDocument::parse(bytes, &problems);
    for (const QString& note : problems.notes)
        qCWarning(lcStore, "%s: %s", qPrintable(area.path), qPrintable(note));
    if (exists && (error || problems.malformed) && m_access == Access::ReadWrite) keepAside(area);
}

void SettingsStore::keepAside(AreaFile& area) {
    // Renamed, not copied: nothing is written until the damaged file is out of the way.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = area.path + QLatin1Char('.') + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = area.path + QLatin1Char('.') + stamp + QLatin1Char('-') + QString::number(n);
    if (::rename(QFile::encodeName(area.path).constData(), QFile::encodeName(aside).constData()) !=
        0) {
        area.blocked = errno;
        aside.clear();
    }
    qCWarning(lcStore, "%s: the file could not be read as settings; %s", qPrintable(area.path),
              aside.isEmpty() ? "it could not be renamed and is left alone"
                              : qPrintable(QStringLiteral("kept as ") + aside));
    m_keptAside.append({area.path, aside});
    // What could be read goes to a new file at the next sync.
    area.dirty = !area.blocked;
}

SettingsStore::AreaFile& SettingsStore::file(Area area) const {
    return area == Area::Common ? *m_common : *m_picoran;
}

QString SettingsStore::read(Area area, const QString& section, const QString& key,
                            const QString& def) const {
    return file(area).doc.text(path(section, key)).value_or(def);
}

void SettingsStore::write(Area area, const QString& section, const QString& key,
                          const QString& text) {
    AreaFile& f = file(area);
    if (f.doc.setText(path(section, key), text)) f.dirty = true;
}

void SettingsStore::removeSection(Area area, const QString& section) {
    AreaFile& f = file(area);
    if (f.doc.removeGroup(section)) f.dirty = true;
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
    if (m_access == Access::ReadOnly) return true;
    bool ok = true;
    for (AreaFile* area : {m_picoran.get(), m_common.get()}) {
        if (!area->dirty) continue;
        int error = area->blocked;
        if (!error && !QDir().mkpath(m_folder)) error = errno ? errno : EACCES;
        if (!error) {
            QStringList notes;
            const QByteArray bytes = area->doc.serialize(&notes);
            for (const QString& note : notes)
                qCWarning(lcStore, "%s: %s", qPrintable(area->path), qPrintable(note));
            error = replaceFileDurably(area->path, bytes).error;
        }
        if (!error) {
            area->dirty = false;
            continue;
        }
        if (ok) {
            ok = false;
            if (failedFile) *failedFile = area->path;
            m_syncError = writeErrorText(error);
        }
    }
    return ok;
}

QString SettingsStore::fileName(Area area) const {
    return file(area).path;
}

QString SettingsStore::checkWritable() const {
    if (m_folder.isEmpty()) return QStringLiteral("ホームフォルダーが見つかりません。");
    for (const AreaFile* area : {m_picoran.get(), m_common.get()}) {
        if (area->blocked) return writeErrorText(area->blocked);
        struct stat info = {};
        if (::stat(QFile::encodeName(area->path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return writeErrorText(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    errno = 0;
    if (!QDir().mkpath(m_folder)) return writeErrorText(errno ? errno : EACCES);
    if (::access(QFile::encodeName(m_folder).constData(), W_OK | X_OK) != 0)
        return writeErrorText(errno);
    return {};
}

bool SettingsStore::holdsFaces() const {
    const QString faceKeys = QLatin1String(keys::kKao) + QLatin1Char('/');
    const QString lists = QLatin1String(keys::kCboBuhin) + QLatin1Char('/');
    for (const QString& key : m_picoran->doc.keys()) {
        if (!key.startsWith(faceKeys) && !key.startsWith(lists)) continue;
        if (!m_picoran->doc.text(key).value_or(QString()).isEmpty()) return true;
    }
    return false;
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

void loadFaceHistory(const SettingsStore& store, kao::FaceHistory& history) {
    QStringList faces;
    for (int i = 0; i < kao::FaceHistory::kMaxFaces; ++i)
        faces << withoutControlChars(
            store.read(Area::Picoran, QLatin1String(keys::kHistory), QString::number(i), {}));
    history.setFaces(faces);
}

void saveFaceHistory(SettingsStore& store, const kao::FaceHistory& history) {
    const QStringList& faces = history.faces();
    for (int i = 0; i < kao::FaceHistory::kMaxFaces; ++i)
        store.write(Area::Picoran, QLatin1String(keys::kHistory), QString::number(i),
                    faces.value(i));
}

void saveLastKao(SettingsStore& store, const kao::Kao& kao) {
    for (int i = 0; i < kao::kColumns; ++i)
        store.write(Area::Picoran, QLatin1String(keys::kLastKao), QString::number(i), kao[i]);
}

}  // namespace store
