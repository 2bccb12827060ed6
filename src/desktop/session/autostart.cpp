// SPDX-License-Identifier: MIT
#include "desktop/session/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace desktop {

Autostart::Autostart(QString appId, QString executable)
    : m_appId(std::move(appId)), m_executable(std::move(executable)) {}

QString Autostart::entryPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + m_appId + QStringLiteral(".desktop");
}

bool Autostart::isOn() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A desktop hides an entry the user switched off in its own settings this way.
    const QByteArray text = file.read(64 * 1024);
    return !text.contains("\nHidden=true") && !text.contains("X-GNOME-Autostart-enabled=false");
}

QString Autostart::entryText() const {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Picoran Kaomoji\n"
               "Name[ja]=ピコラン顔文字\n"
               "Comment[ja]=ショートカットで顔文字を選べるように、ログイン時に起動します\n"
               "Exec=%1\n"
               "Icon=%2\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(execQuoted(m_executable), m_appId);
}

bool Autostart::setOn(bool on) const {
    const QString path = entryPath();
    if (!on) return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = entryText().toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

QString execQuoted(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : path) quote = quote || reserved.contains(c);
    if (!quote) return path;
    QString quoted;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // In the file a backslash is itself escaped once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace desktop
