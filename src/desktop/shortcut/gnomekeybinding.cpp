// SPDX-License-Identifier: MIT
#include "desktop/shortcut/gnomekeybinding.h"

#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <utility>

#ifdef PICORAN_HAVE_DBUS
#include <QDBusConnection>

#include "desktop/shortcut/portalversion.h"
#endif

namespace desktop {

namespace {

// A write to the user's settings answers in milliseconds; a daemon that hangs must not keep
// the menu command waiting for ever.
constexpr int kStepTimeoutMs = GnomeKeybinding::kStepLimitMs;
// Starting the portal may take a moment on a fresh session.
constexpr int kPortalTimeoutMs = 3000;

const QString kListKey = QStringLiteral("custom-keybindings");

QString firstLine(const QByteArray& bytes) {
    const QString text = QString::fromLocal8Bit(bytes).trimmed();
    return text.section(QLatin1Char('\n'), 0, 0);
}

QString ourSchemaPath() {
    return QLatin1String(kCustomKeybindingSchema) + QLatin1Char(':') +
           QLatin1String(kPickerKeybindingPath);
}

}  // namespace

GnomeKeybinding::GnomeKeybinding(QObject* parent) : QObject(parent) {}

GnomeKeybinding::~GnomeKeybinding() = default;

void GnomeKeybinding::run(const QStringList& arguments, std::function<void(const Ran&)> then) {
    auto* process = new QProcess(this);
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    auto ran = std::make_shared<Ran>();
    auto pending = std::make_shared<std::function<void(const Ran&)>>(std::move(then));
    // One answer per run, whichever of finishing, failing to start or the timeout comes first.
    auto answer = [process, ran, pending] {
        if (!*pending) return;
        const auto call = std::exchange(*pending, nullptr);
        process->disconnect();
        process->deleteLater();
        call(*ran);
    };
    connect(process, &QProcess::finished, this, [process, ran, answer](int code) {
        ran->started = true;
        ran->exitCode = process->exitStatus() == QProcess::NormalExit ? code : -1;
        ran->out = process->readAllStandardOutput();
        ran->err = process->readAllStandardError();
        answer();
    });
    // A program that is not there is told inside start(): answer from the event loop, as
    // every other way ends.
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) QTimer::singleShot(0, process, answer);
    });
    connect(timer, &QTimer::timeout, this, [process, ran, answer] {
        ran->started = true;
        ran->timedOut = true;
        process->kill();
        answer();
    });
    timer->start(kStepTimeoutMs);
    process->start(QStringLiteral("gsettings"), arguments, QIODevice::ReadOnly);
}

void GnomeKeybinding::probe(std::function<void(std::optional<GnomeKeybindingMissing>)> done) {
    run({QStringLiteral("get"), QLatin1String(kMediaKeysSchema), kListKey}, [done](const Ran& r) {
        if (r.ok()) {
            done(std::nullopt);
        } else if (!r.started) {
            done(GnomeKeybindingMissing::NoCommand);
        } else {
            done(GnomeKeybindingMissing::NoSettings);
        }
    });
}

void GnomeKeybinding::write(const GnomeKeybindingEntry& entry,
                            std::function<void(const GnomeKeybindingResult&)> done) {
    if (m_busy) {
        GnomeKeybindingResult result;
        result.failure = GnomeKeybindingFailure::Busy;
        done(result);
        return;
    }
    m_busy = true;
    m_entry = entry;
    m_done = std::move(done);
    // Read first, so that nothing is written where the settings cannot be read, nor beside
    // another keybinding on the same keys.
    readList([this](const QStringList& others) {
        findClash(others, [this] {
            setKeys({QStringLiteral("name"), QStringLiteral("command"), QStringLiteral("binding")},
                    [this] {
                        // Read again right before appending: the user may have added one of
                        // their own meanwhile.
                        readList([this](const QStringList& paths) {
                            GnomeKeybindingResult result;
                            result.written = true;
                            result.settingsPath = ourSchemaPath();
                            const QString ours = QLatin1String(kPickerKeybindingPath);
                            if (paths.contains(ours)) {
                                finish(result);
                                return;
                            }
                            result.added = true;
                            run({QStringLiteral("set"), QLatin1String(kMediaKeysSchema), kListKey,
                                 variantStringArray(paths + QStringList{ours})},
                                [this, result](const Ran& r) {
                                    if (!r.ok()) {
                                        fail(GnomeKeybindingFailure::NotAdded, {}, r);
                                        return;
                                    }
                                    finish(result);
                                });
                        });
                    });
        });
    });
}

void GnomeKeybinding::findClash(QStringList paths, std::function<void()> none) {
    paths.removeAll(QLatin1String(kPickerKeybindingPath));
    if (m_entry.binding.isEmpty() || paths.isEmpty()) {
        none();
        return;
    }
    const QString path = paths.takeFirst();
    const QString at = QLatin1String(kCustomKeybindingSchema) + QLatin1Char(':') + path;
    run({QStringLiteral("list-recursively"), at}, [this, path, paths, none](const Ran& r) {
        // One line a key: the schema, the key, the value in GVariant's text form.
        QHash<QString, QString> values;
        bool read = r.ok();
        for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
            const QString key = line.section(QLatin1Char(' '), 1, 1);
            if (key.isEmpty()) continue;
            const auto text = parseStringArray(
                QLatin1Char('[') + line.section(QLatin1Char(' '), 2) + QLatin1Char(']'));
            if (text && text->size() == 1) values.insert(key, text->first());
        }
        read = read && values.contains(QStringLiteral("binding"));
        if (!read) {
            fail(GnomeKeybindingFailure::OtherUnreadable, path, r);
            return;
        }
        const QString binding = values.value(QStringLiteral("binding"));
        if (sameGnomeChord(binding, m_entry.binding)) {
            GnomeKeybindingResult result;
            result.settingsPath = ourSchemaPath();
            result.clash = GnomeKeybindingClash{path, values.value(QStringLiteral("name")),
                                                values.value(QStringLiteral("command")), binding};
            finish(result);
            return;
        }
        findClash(paths, none);
    });
}

bool sameGnomeChord(const QString& a, const QString& b) {
    // The modifiers as one set, the key in lower case.
    auto normal = [](const QString& chord) {
        QStringList modifiers;
        QString rest = chord.trimmed();
        while (rest.startsWith(QLatin1Char('<'))) {
            const qsizetype end = rest.indexOf(QLatin1Char('>'));
            if (end < 0) break;
            QString name = rest.mid(1, end - 1).toLower();
            if (name == QLatin1String("primary") || name == QLatin1String("ctrl") ||
                name == QLatin1String("ctl"))
                name = QStringLiteral("control");
            else if (name == QLatin1String("mod1"))
                name = QStringLiteral("alt");
            else if (name == QLatin1String("shft"))
                name = QStringLiteral("shift");
            else if (name == QLatin1String("mod4"))
                name = QStringLiteral("super");
            if (!modifiers.contains(name)) modifiers << name;
            rest = rest.mid(end + 1).trimmed();
        }
        modifiers.sort();
        return std::make_pair(modifiers, rest.toLower());
    };
    const auto left = normal(a);
    const auto right = normal(b);
    return !left.second.isEmpty() && left == right;
}

void GnomeKeybinding::readList(std::function<void(const QStringList&)> then) {
    run({QStringLiteral("get"), QLatin1String(kMediaKeysSchema), kListKey},
        [this, then](const Ran& r) {
            if (!r.started) {
                fail(GnomeKeybindingFailure::NoCommand);
                return;
            }
            if (r.timedOut) {
                fail(GnomeKeybindingFailure::NoAnswer, {}, r);
                return;
            }
            if (r.exitCode != 0) {
                fail(GnomeKeybindingFailure::NoSettings, QLatin1String(kMediaKeysSchema), r);
                return;
            }
            const auto paths = parseStringArray(QString::fromUtf8(r.out).trimmed());
            if (!paths) {
                fail(GnomeKeybindingFailure::ListUnreadable);
                return;
            }
            then(*paths);
        });
}

void GnomeKeybinding::setKeys(QStringList keys, std::function<void()> then) {
    if (keys.isEmpty()) {
        then();
        return;
    }
    const QString key = keys.takeFirst();
    const QString value = key == QLatin1String("name")      ? m_entry.name
                          : key == QLatin1String("command") ? m_entry.command
                                                            : m_entry.binding;
    run({QStringLiteral("set"), ourSchemaPath(), key, variantString(value)},
        [this, key, keys, then](const Ran& r) {
            if (!r.ok()) {
                fail(GnomeKeybindingFailure::KeyNotWritten, key, r);
                return;
            }
            setKeys(keys, then);
        });
}

void GnomeKeybinding::fail(GnomeKeybindingFailure failure) {
    fail(failure, {}, Ran());
}

void GnomeKeybinding::fail(GnomeKeybindingFailure failure, const QString& subject, const Ran& ran) {
    GnomeKeybindingResult result;
    result.settingsPath = ourSchemaPath();
    result.failure = failure;
    result.subject = subject;
    result.timedOut = ran.timedOut;
    result.detail = firstLine(ran.err);
    finish(result);
}

void GnomeKeybinding::finish(GnomeKeybindingResult result) {
    m_busy = false;
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done) done(result);
}

KeybindingOffer gnomeKeybindingOffer() {
    return [](QObject* context, std::function<void(bool)> done) {
        const bool gnome = isGnomeDesktop(qgetenv("XDG_CURRENT_DESKTOP"));
#ifdef PICORAN_HAVE_DBUS
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (gnome && bus.isConnected()) {
            // The portal registers the interface only where the desktop implements it;
            // without an answer our own way is offered.
            askGlobalShortcutsVersion(bus, kPortalTimeoutMs, context,
                                      [done](const PortalVersion& v) { done(v.failed); });
            return;
        }
#endif
        QTimer::singleShot(0, context, [done, gnome] { done(gnome); });
    };
}

bool offersGnomeKeybinding(const QByteArray& currentDesktop, ShortcutGrab grab) {
    return isGnomeDesktop(currentDesktop) && grab != ShortcutGrab::Registered &&
           grab != ShortcutGrab::RegisteredWithDesktop;
}

bool isGnomeDesktop(const QByteArray& currentDesktop) {
    for (const QByteArray& name : currentDesktop.split(':')) {
        const QByteArray upper = name.trimmed().toUpper();
        if (upper == "GNOME" || upper.startsWith("GNOME-")) return true;
    }
    return false;
}

std::optional<QStringList> parseStringArray(const QString& text) {
    QString rest = text.trimmed();
    // An empty array carries its type, since nothing in it tells.
    if (rest.startsWith(QLatin1String("@as"))) rest = rest.mid(3).trimmed();
    if (!rest.startsWith(QLatin1Char('[')) || !rest.endsWith(QLatin1Char(']'))) return {};
    QStringList strings;
    qsizetype i = 1;
    const qsizetype end = rest.size() - 1;
    auto skipSpace = [&] {
        while (i < end && rest.at(i).isSpace()) ++i;
    };
    skipSpace();
    while (i < end) {
        const QChar quote = rest.at(i);
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"')) return {};
        ++i;
        QString item;
        bool closed = false;
        while (i < end) {
            const QChar c = rest.at(i++);
            if (c == quote) {
                closed = true;
                break;
            }
            if (c == QLatin1Char('\\')) {
                if (i >= end) return {};
                const QChar escaped = rest.at(i++);
                // Paths need no other escape; anything else is not read as a guess.
                if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('\'') &&
                    escaped != QLatin1Char('"'))
                    return {};
                item += escaped;
                continue;
            }
            item += c;
        }
        if (!closed) return {};
        strings << item;
        skipSpace();
        if (i == end) break;
        if (rest.at(i) != QLatin1Char(',')) return {};
        ++i;
        skipSpace();
        if (i == end) return {};  // a trailing comma
    }
    return strings;
}

QString variantString(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString variantStringArray(const QStringList& texts) {
    if (texts.isEmpty()) return QStringLiteral("@as []");
    QStringList quoted;
    for (const QString& t : texts) quoted << variantString(t);
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString pickCommand(const QString& executable, const QString& onPath, const QString& home) {
    const QString homeFolder = home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
    // The settings daemon has the login session's PATH, which lacks what only a shell's
    // profile adds (~/.local/bin): a program in the home folder is named by its path.
    if (!onPath.isEmpty() && onPath == executable && !executable.startsWith(homeFolder))
        return QStringLiteral("picoran --pick");
    static const QString safe = QStringLiteral("/._-+,:@%=");
    bool plain = !executable.isEmpty();
    for (QChar c : executable)
        plain = plain && ((c.unicode() < 128 && c.isLetterOrNumber()) || safe.contains(c));
    QString quoted = executable;
    if (!plain) {
        quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
        quoted = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    return quoted + QStringLiteral(" --pick");
}

}  // namespace desktop
