// SPDX-License-Identifier: MIT
// A stand-in for KWin's scripting interface on a private D-Bus session bus, for the tests of
// keeping the palette above on KDE Plasma. It prints one line for each call:
//   load NAME | refused NAME (a script of that name is loaded) | unload NAME WASLOADED
//   run NAME SCRIPT   (at start, for each script loaded and not yet run; the file's text with
//                      its line breaks as \n, or "missing" when the file is gone)
// It prints "ready" once it owns KWin's name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QMap>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
}  // namespace

class FakeScripting final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
  public slots:
    int loadScript(const QString& filePath, const QString& pluginName) {
        if (m_scripts.contains(pluginName)) {
            say("refused " + pluginName);
            return -1;
        }
        say("load " + pluginName);
        m_scripts.insert(pluginName, {filePath, false});
        return ++m_lastId;
    }
    bool unloadScript(const QString& pluginName) {
        const bool was = m_scripts.remove(pluginName) > 0;
        say(QStringLiteral("unload %1 %2").arg(pluginName, was ? "true" : "false"));
        return was;
    }
    void start() {
        for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
            if (it->second) continue;
            it->second = true;
            QFile file(it->first);
            const QString text = file.open(QIODevice::ReadOnly)
                                     ? QString::fromUtf8(file.readAll()).replace('\n', "\\n")
                                     : QStringLiteral("missing");
            say(QStringLiteral("run %1 %2").arg(it.key(), text));
        }
    }

  private:
    QMap<QString, std::pair<QString, bool>> m_scripts;  // name: file, running
    int m_lastId = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeScripting scripting;
    if (!bus.registerObject("/Scripting", &scripting, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.kde.KWin"))
        return 1;
    say("ready");
    return app.exec();
}

#include "fakekwin.moc"
