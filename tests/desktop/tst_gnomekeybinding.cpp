// SPDX-License-Identifier: MIT
// GNOME's custom keybinding for the picker, written into a private keyfile settings backend
// and read back as GNOME's settings daemon reads it; the offer against a portal of our own on
// a private session bus.

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <tuple>

#include "desktop/shortcut/gnomekeybinding.h"

using desktop::GnomeKeybinding;
using desktop::GnomeKeybindingEntry;
using desktop::GnomeKeybindingResult;

namespace {

const QString kMediaKeys = QLatin1String(desktop::kMediaKeysSchema);
const QString kOurs = QLatin1String(desktop::kPickerKeybindingPath);
const QString kOther =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

// The custom keybinding schema has no fixed path, so gsettings wants it as SCHEMA:PATH. For kOther
// that is the schema's name, a colon and the path ending in custom0/.
QString at(const QString& path) {
    return QLatin1String(desktop::kCustomKeybindingSchema) + QLatin1Char(':') + path;
}

// What gsettings answers, as another program (GNOME's) would read it.
QString gsettings(const QStringList& arguments) {
    // A new process for each call, so it sees what was really stored and nothing cached in the
    // test. It inherits the environment, and with it the private settings that init() chose.
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    // Covers a command that cannot start, one that takes over ten seconds and one that reports an
    // error. A successful "set" prints nothing, so comparing its result with QString() is a check
    // that it worked.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The marker keeps a list that could not be read from passing for an empty one.
QStringList list() {
    return desktop::parseStringArray(gsettings({"get", kMediaKeys, "custom-keybindings"}))
        .value_or(QStringList{"<unreadable>"});
}

// One string as gsettings prints it, unquoted.
QString text(const QString& path, const QString& key) {
    // Brackets turn the single value into an array of one, so the array parser can undo the
    // quoting: 'Terminal' becomes ['Terminal'] and the first element is Terminal.
    return desktop::parseStringArray('[' + gsettings({"get", at(path), key}) + ']')
        .value_or(QStringList{"<unreadable>"})
        .value(0);
}

// A result no write gives: the answer itself went wrong.
GnomeKeybindingResult wrongAnswer(const QString& how) {
    // No test expects NoAnswer, so a comparison with the expected failure breaks, and detail says
    // how the answer went wrong.
    GnomeKeybindingResult result;
    result.failure = desktop::GnomeKeybindingFailure::NoAnswer;
    result.detail = how;
    return result;
}

// Runs one write to its end and checks the promise every caller of write() relies on: the callback
// comes after write() has returned, and exactly once. Tests go through here instead of calling
// write() themselves, so each of them checks this too.
GnomeKeybindingResult written(GnomeKeybinding& binding, const GnomeKeybindingEntry& entry) {
    std::optional<GnomeKeybindingResult> result;
    int answers = 0;
    binding.write(entry, [&](const GnomeKeybindingResult& r) {
        result = r;
        ++answers;
    });
    // Never answered inside write().
    if (answers != 0) return wrongAnswer(QStringLiteral("answered at once"));
    // On a timeout a default result goes back, which the callers' checks on written are there to
    // catch.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000)) return {};
    // Runs the event loop a little longer, so that a second answer has the chance to be counted.
    QTest::qWait(20);
    if (answers != 1) return wrongAnswer(QStringLiteral("answered twice"));
    return *result;
}

// A GlobalShortcuts portal that is there: all the offer asks of it is its version.
class FakeShortcutsPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
  public:
    // Read over D-Bus as a property, not called as a method. The class info above puts it under
    // the portal's interface name; without it Qt would make up an interface name from the class.
    uint version() const { return 1; }
};

}  // namespace

// Needed for the enum columns of the data tables, and placed after the anonymous namespace because
// the macro must be used at global scope.
Q_DECLARE_METATYPE(desktop::ShortcutGrab)
Q_DECLARE_METATYPE(desktop::GnomeKeybindingFailure)
Q_DECLARE_METATYPE(desktop::GnomeKeybindingMissing)

class TestGnomeKeybinding final : public QObject {
    Q_OBJECT
  private:
    // The settings directory of the running test. Replacing it in init() deletes the one before,
    // so no test finds keybindings left by another.
    std::unique_ptr<QTemporaryDir> m_config;
    // Taken when the test object is made, before any test changes PATH, so that init() has the
    // real value to put back. m_dataDirs does the same for XDG_DATA_DIRS.
    QByteArray m_path = qgetenv("PATH");
    QByteArray m_dataDirs = qgetenv("XDG_DATA_DIRS");

  private slots:
    // Qt Test runs this before each test function and again before each data row, so a test may
    // change these variables and leave them changed.
    void init() {
        // The settings go to $XDG_CONFIG_HOME/glib-2.0/settings/keyfile, not the user's dconf.
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("PATH", m_path);
        // qgetenv() gives an empty array for a variable that is not set; in that case it is
        // removed again, which brings back the default data directories.
        if (m_dataDirs.isEmpty())
            qunsetenv("XDG_DATA_DIRS");
        else
            qputenv("XDG_DATA_DIRS", m_dataDirs);
    }

    void theKeysGnomeReadsAreWrittenBesideTheOthers() {
        // Another program's keybinding, written as GNOME's own settings write one.
        QCOMPARE(gsettings({"set", at(kOther), "name", "'Terminal'"}), QString());
        QCOMPARE(gsettings({"set", at(kOther), "command", "'xterm'"}), QString());
        QCOMPARE(gsettings({"set", at(kOther), "binding", "'<Control><Alt>t'"}), QString());
        QCOMPARE(gsettings({"set", kMediaKeys, "custom-keybindings", "['" + kOther + "']"}),
                 QString());

        GnomeKeybinding binding;
        // Quotes and a backslash reach GNOME as they are.
        const GnomeKeybindingEntry entry{QStringLiteral("顔文字を選ぶ"),
                                         QStringLiteral("'/opt/it'\\''s/picoran' --pick"),
                                         QStringLiteral("<Control><Alt>k")};
        // The first write meets a list that holds a keybinding of another program, so it has to
        // extend the list and touch nothing else.
        GnomeKeybindingResult result = written(binding, entry);
        QCOMPARE(result.failure, desktop::GnomeKeybindingFailure::NoFailure);
        QVERIFY(result.written);
        QVERIFY(result.added);
        // The schema and path together, in the form gsettings takes on its command line.
        QCOMPARE(result.settingsPath, at(kOurs));
        // Ours goes to the end; the entry that was there keeps its place.
        QCOMPARE(list(), (QStringList{kOther, kOurs}));
        QCOMPARE(text(kOurs, "name"), entry.name);
        // The command already carries shell quoting, and gsettings adds its own quoting around
        // that. Equality here means only the outer layer was removed and the '\'' inside came
        // through unchanged.
        QCOMPARE(text(kOurs, "command"), entry.command);
        QCOMPARE(text(kOurs, "binding"), entry.binding);
        QCOMPARE(text(kOther, "name"), QStringLiteral("Terminal"));
        QCOMPARE(text(kOther, "command"), QStringLiteral("xterm"));
        QCOMPARE(text(kOther, "binding"), QStringLiteral("<Control><Alt>t"));

        // Again with another chord: ours is updated, not added twice.
        result = written(binding, {entry.name, QStringLiteral("picoran --pick"),
                                   QStringLiteral("<Super>period")});
        QVERIFY(result.written);
        // added tells a new list entry from an update: the path was in the list already, so this
        // time only the three values change.
        QVERIFY(!result.added);
        QCOMPARE(list(), (QStringList{kOther, kOurs}));
        QCOMPARE(text(kOurs, "command"), QStringLiteral("picoran --pick"));
        QCOMPARE(text(kOurs, "binding"), QStringLiteral("<Super>period"));
        QCOMPARE(text(kOther, "binding"), QStringLiteral("<Control><Alt>t"));

        // Two layers: the outer optional says whether an answer has come, the inner one what is
        // missing. An answer of "nothing missing" is thus an outer value holding nullopt.
        std::optional<std::optional<desktop::GnomeKeybindingMissing>> probed;
        binding.probe(
            [&](std::optional<desktop::GnomeKeybindingMissing> missing) { probed = missing; });
        QTRY_VERIFY(probed.has_value());
        QCOMPARE(*probed, std::nullopt);
    }

    void sameChord_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("as written") << "<Control><Alt>k"
                                    << "<Control><Alt>k" << true;
        QTest::newRow("Primary is Control") << "<Primary><Alt>k"
                                            << "<Control><Alt>k" << true;
        // Modifiers compare as a set and the key without regard to case, so <Alt><Ctrl>K and
        // <Control><Alt>k are one chord.
        QTest::newRow("Ctrl, another order, upper case") << "<Alt><Ctrl>K"
                                                         << "<Control><Alt>k" << true;
        QTest::newRow("another key") << "<Control><Alt>t"
                                     << "<Control><Alt>k" << false;
        QTest::newRow("a modifier more") << "<Shift><Control><Alt>k"
                                         << "<Control><Alt>k" << false;
        // Two empty strings are equal as text but not as chords. Otherwise a binding without keys
        // would clash with every other one that has none.
        QTest::newRow("no keys") << ""
                                 << "" << false;
        // The same rule when a key is missing: modifiers alone cannot be pressed as a shortcut, so
        // they match nothing, not even themselves.
        QTest::newRow("modifiers only") << "<Control><Alt>"
                                        << "<Control><Alt>" << false;
    }
    void sameChord() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(desktop::sameGnomeChord(a, b), same);
        // Swapped as well, since the answer must not depend on which side is the user's binding
        // and which is ours.
        QCOMPARE(desktop::sameGnomeChord(b, a), same);
    }

    void aBindingOnTheSameKeysIsNamedAndNothingIsWritten_data() {
        QTest::addColumn<QString>("others");
        QTest::addColumn<bool>("clash");
        QTest::newRow("the same keys, spelled otherwise") << "<Primary><Alt>K" << true;
        QTest::newRow("other keys") << "<Control><Alt>t" << false;
        QTest::newRow("a binding without keys") << "" << false;
    }
    // Sets up two keybindings of the user's, then writes ours on <Control><Alt>k. In the row that
    // clashes nothing may change; the test then clears our keys and writes again, which must go
    // through.
    void aBindingOnTheSameKeysIsNamedAndNothingIsWritten() {
        QFETCH(QString, others);
        QFETCH(bool, clash);
        const QString second = QStringLiteral(
            "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom1/");
        // The user's own two, the one that may clash listed last.
        for (const auto& [path, name, keys] :
             {std::tuple{kOther, QStringLiteral("Files"), QStringLiteral("<Super>e")},
              std::tuple{second, QStringLiteral("Terminal"), others}}) {
            // variantString() puts the value into the quoted form that gsettings parses, so that
            // an empty keys string arrives as an empty string value and not as a missing argument.
            QCOMPARE(gsettings({"set", at(path), "name", desktop::variantString(name)}), QString());
            QCOMPARE(gsettings({"set", at(path), "command", "'xterm'"}), QString());
            QCOMPARE(gsettings({"set", at(path), "binding", desktop::variantString(keys)}),
                     QString());
        }
        // Listed in this order so that a search which stops at the first entry, on <Super>e,
        // misses the clash.
        QCOMPARE(gsettings({"set", kMediaKeys, "custom-keybindings",
                            desktop::variantStringArray({kOther, second})}),
                 QString());

        GnomeKeybinding binding;
        GnomeKeybindingEntry entry{QStringLiteral("顔文字を選ぶ"), QStringLiteral("picoran --pick"),
                                   QStringLiteral("<Control><Alt>k")};
        GnomeKeybindingResult result = written(binding, entry);
        // Holds in both cases: a clash is an outcome of its own, told by clash and by written
        // being false, not by failure.
        QCOMPARE(result.failure, desktop::GnomeKeybindingFailure::NoFailure);
        QCOMPARE(result.written, !clash);
        QCOMPARE(result.clash.has_value(), clash);
        if (!clash) {
            QCOMPARE(list(), (QStringList{kOther, second, kOurs}));
            QCOMPARE(text(kOurs, "binding"), entry.binding);
            return;
        }
        QCOMPARE(result.clash->path, second);
        QCOMPARE(result.clash->name, QStringLiteral("Terminal"));
        QCOMPARE(result.clash->command, QStringLiteral("xterm"));
        // The user's own spelling, <Primary><Alt>K in this row, and not the normalized form used
        // to compare it.
        QCOMPARE(result.clash->binding, others);
        QCOMPARE(list(), (QStringList{kOther, second}));
        QCOMPARE(text(kOurs, "name"), QString());  // not a key of ours written

        // Without keys, for the user to choose in GNOME's settings: written, never a clash.
        entry.binding.clear();
        result = written(binding, entry);
        QVERIFY(result.written);
        QVERIFY(!result.clash);
        // With no keys there is nothing to compare, so the entry is added although the other
        // binding is still there.
        QCOMPARE(list(), (QStringList{kOther, second, kOurs}));
        QCOMPARE(text(kOurs, "name"), entry.name);
        QCOMPARE(text(kOurs, "binding"), QString());
        QCOMPARE(text(second, "binding"), others);
    }

    // init() gave this test an empty settings directory, so the list has never been set. Writing
    // must cope with the default value and make a list that holds just our path.
    void theFirstKeybindingMakesTheList() {
        GnomeKeybinding binding;
        const GnomeKeybindingResult result =
            written(binding, {QStringLiteral("顔文字を選ぶ"), QStringLiteral("picoran --pick"),
                              QStringLiteral("<Control><Alt>k")});
        QVERIFY(result.written);
        QCOMPARE(list(), QStringList{kOurs});
    }

    void nothingIsWrittenWithoutGnome_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<desktop::GnomeKeybindingFailure>("failure");
        QTest::addColumn<desktop::GnomeKeybindingMissing>("missing");
        // Without its data directories gsettings still runs but finds no GNOME schemas. write()
        // and probe() each have an enum of their own for this, so a row names both.
        QTest::newRow("no GNOME settings installed")
            << QByteArray("XDG_DATA_DIRS") << desktop::GnomeKeybindingFailure::NoSettings
            << desktop::GnomeKeybindingMissing::NoSettings;
        QTest::newRow("no gsettings command")
            << QByteArray("PATH") << desktop::GnomeKeybindingFailure::NoCommand
            << desktop::GnomeKeybindingMissing::NoCommand;
    }
    void nothingIsWrittenWithoutGnome() {
        QFETCH(QByteArray, variable);
        QFETCH(desktop::GnomeKeybindingFailure, failure);
        QFETCH(desktop::GnomeKeybindingMissing, missing);
        QTemporaryDir empty;
        // An empty directory in place of the variable's value hides what is looked up there. It is
        // set before GnomeKeybinding is made, and init() restores it for the next row.
        qputenv(variable.constData(), QFile::encodeName(empty.path()));
        GnomeKeybinding binding;
        const GnomeKeybindingResult result =
            written(binding, {QStringLiteral("顔文字を選ぶ"), QStringLiteral("picoran --pick"),
                              QStringLiteral("<Control><Alt>k")});
        QVERIFY(!result.written);
        QCOMPARE(result.failure, failure);
        std::optional<std::optional<desktop::GnomeKeybindingMissing>> answer;
        binding.probe(
            [&](std::optional<desktop::GnomeKeybindingMissing> found) { answer = found; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional(missing));
        // Looks at the file itself, because gsettings() cannot be asked here: in one row the
        // command is gone, in the other the schemas are.
        QVERIFY(!QFile::exists(m_config->filePath("glib-2.0/settings/keyfile")));
    }

    // What is written is the old list plus our path. Built from a list only half understood, it
    // would drop the user's other keybindings, so an answer that does not parse has to stop the
    // write.
    void aListThatCannotBeReadIsNeverWritten_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("an unfinished list") << QByteArray("['/org/a/', '/org/b");
        QTest::newRow("another type") << QByteArray("[1, 2]");
    }
    void aListThatCannotBeReadIsNeverWritten() {
        QFETCH(QByteArray, answer);
        // A gsettings of the test's own that answers every question with answer and notes
        // each call.
        QTemporaryDir bin;
        const QString log = bin.filePath("calls");
        QFile script(bin.filePath("gsettings"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script notes its first argument, the subcommand, and prints the answer. The answer
        // stands between double quotes in the shell, so a new row must not contain a double quote,
        // a dollar sign, a backquote or a backslash.
        script.write("#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(log) + "'\necho \"" +
                     answer + "\"\n");
        // Closed before it is run: that flushes the text, and Linux refuses to execute a file that
        // is still open for writing.
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        // Put in front of the real PATH, so this gsettings is found first while other commands
        // stay within reach.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + m_path);
        GnomeKeybinding binding;
        const GnomeKeybindingResult result =
            written(binding, {QStringLiteral("顔文字を選ぶ"), QStringLiteral("picoran --pick"),
                              QStringLiteral("<Control><Alt>k")});
        QVERIFY(!result.written);
        QCOMPARE(result.failure, desktop::GnomeKeybindingFailure::ListUnreadable);
        QFile calls(log);
        QVERIFY(calls.open(QIODevice::ReadOnly));
        // Exactly one call, the reading of the list. A "set" of any key, even one of ours made
        // before the list, would add a line.
        QCOMPARE(calls.readAll(), QByteArray("get\n"));
    }

    void parseStringArray_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("strings");
        // GVariant prints an empty array with its type in front, since [] alone does not say what
        // it would hold. This is what an untouched list looks like.
        QTest::newRow("empty, with its type") << "@as []" << true << QStringList{};
        QTest::newRow("two paths") << "['/a/', '/b/']" << true << QStringList{"/a/", "/b/"};
        // GVariant changes to double quotes when the text holds a single quote, so one array can
        // mix both kinds.
        QTest::newRow("double quotes around a quote")
            << "[\"it's\", 'x']" << true << QStringList{"it's", "x"};
        // After C++ has read the literal the text is ['a\'b\\c'], which must give a'b\c.
        QTest::newRow("escapes") << "['a\\'b\\\\c']" << true << QStringList{"a'b\\c"};
        QTest::newRow("not an array") << "'a'" << false << QStringList{};
        QTest::newRow("unclosed string") << "['a]" << false << QStringList{};
        QTest::newRow("no comma") << "['a' 'b']" << false << QStringList{};
        QTest::newRow("a trailing comma") << "['a',]" << false << QStringList{};
        // Refused as a whole, not passed on with the escape left in: a path read wrongly would be
        // written back wrongly.
        QTest::newRow("an escape not guessed") << "['a\\u0041']" << false << QStringList{};
        QTest::newRow("another type") << "[1, 2]" << false << QStringList{};
        QTest::newRow("nothing") << "" << false << QStringList{};
    }
    void parseStringArray() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(QStringList, strings);
        const auto parsed = desktop::parseStringArray(text);
        QCOMPARE(parsed.has_value(), read);
        // In the refused rows the strings column is a filler and is not compared.
        if (read) QCOMPARE(*parsed, strings);
    }

    // XDG_CURRENT_DESKTOP is a list separated by colons, so GNOME may stand behind another name.
    // GNOME-Flashback has no plain GNOME entry and still counts.
    void isGnomeDesktop_data() {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<bool>("gnome");
        QTest::newRow("GNOME") << QByteArray("GNOME") << true;
        QTest::newRow("Ubuntu's") << QByteArray("ubuntu:GNOME") << true;
        QTest::newRow("GNOME Classic") << QByteArray("GNOME-Classic:GNOME") << true;
        QTest::newRow("Flashback") << QByteArray("GNOME-Flashback") << true;
        QTest::newRow("KDE") << QByteArray("KDE") << false;
        QTest::newRow("sway") << QByteArray("sway") << false;
        QTest::newRow("unset") << QByteArray() << false;
    }
    void isGnomeDesktop() {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(bool, gnome);
        QCOMPARE(desktop::isGnomeDesktop(currentDesktop), gnome);
    }

    // Two conditions together: the desktop is GNOME, and the shortcut was not obtained. Registered
    // and RegisteredWithDesktop mean the keys already work, so nothing is offered for them.
    void offersGnomeKeybinding_data() {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<desktop::ShortcutGrab>("grab");
        QTest::addColumn<bool>("offered");
        using desktop::ShortcutGrab;
        QTest::newRow("GNOME before 48: no portal for it")
            << QByteArray("GNOME") << ShortcutGrab::Unsupported << true;
        QTest::newRow("GNOME 48, the dialog said no")
            << QByteArray("ubuntu:GNOME") << ShortcutGrab::Refused << true;
        QTest::newRow("GNOME 48, the portal could not")
            << QByteArray("GNOME") << ShortcutGrab::Failed << true;
        QTest::newRow("GNOME 48, no answer")
            << QByteArray("GNOME") << ShortcutGrab::NoAnswer << true;
        QTest::newRow("GNOME 48, bound by the portal")
            << QByteArray("GNOME") << ShortcutGrab::RegisteredWithDesktop << false;
        QTest::newRow("GNOME on X11, grabbed")
            << QByteArray("GNOME") << ShortcutGrab::Registered << false;
        QTest::newRow("GNOME on X11, held by another program")
            << QByteArray("GNOME") << ShortcutGrab::Taken << true;
        QTest::newRow("KDE, refused") << QByteArray("KDE") << ShortcutGrab::Refused << false;
    }
    void offersGnomeKeybinding() {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(desktop::ShortcutGrab, grab);
        QFETCH(bool, offered);
        QCOMPARE(desktop::offersGnomeKeybinding(currentDesktop, grab), offered);
    }

    void pickCommand_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("onPath");
        QTest::addColumn<QString>("command");
        // The bare name is used when the PATH lookup gives this same executable; the command then
        // survives a move to another directory on PATH.
        QTest::newRow("installed and on PATH") << "/usr/bin/picoran"
                                               << "/usr/bin/picoran"
                                               << "picoran --pick";
        // Here the bare name would start the other copy, so the full path is kept.
        QTest::newRow("another copy on PATH") << "/opt/picoran/picoran"
                                              << "/usr/bin/picoran"
                                              << "/opt/picoran/picoran --pick";
        QTest::newRow("not on PATH") << "/usr/local/bin/picoran"
                                     << ""
                                     << "/usr/local/bin/picoran --pick";
        // Found on PATH and still written in full: being under the home folder passed to
        // pickCommand() is the one difference from the first row. The shell's PATH need not be the
        // one GNOME starts commands with.
        QTest::newRow("in the home folder, on the shell's PATH")
            << "/home/u/.local/bin/picoran"
            << "/home/u/.local/bin/picoran"
            << "/home/u/.local/bin/picoran --pick";
        // Inside single quotes a shell cannot escape a quote, so the text closes them, adds \' and
        // opens them again: app's becomes app'\''s.
        QTest::newRow("a space and a quote") << "/opt/my app's/picoran"
                                             << ""
                                             << "'/opt/my app'\\''s/picoran' --pick";
        // Characters outside ASCII bring on the quotes as well, though there is no space or quote
        // in the path.
        QTest::newRow("a Japanese folder") << "/opt/顔/picoran"
                                           << ""
                                           << "'/opt/顔/picoran' --pick";
    }
    void pickCommand() {
        QFETCH(QString, executable);
        QFETCH(QString, onPath);
        QFETCH(QString, command);
        // The home folder is passed in, so the rows do not depend on who runs the test.
        QCOMPARE(desktop::pickCommand(executable, onPath, QStringLiteral("/home/u")), command);
    }

    void theOfferWaitsForGnomeWithoutTheShortcutsPortal_data() {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<bool>("offered");
        QTest::newRow("GNOME before 48") << QByteArray("GNOME") << false << true;
        QTest::newRow("GNOME with the portal") << QByteArray("ubuntu:GNOME") << true << false;
        QTest::newRow("KDE") << QByteArray("KDE") << false << false;
    }
    // Asks the offer on a bus where the shortcuts portal is present or absent as the row says.
    // GNOME gets the offer when the portal is absent; another desktop does not get it even then.
    void theOfferWaitsForGnomeWithoutTheShortcutsPortal() {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(bool, portal);
        QFETCH(bool, offered);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        FakeShortcutsPortal service;
        const QString name = QStringLiteral("org.freedesktop.portal.Desktop");
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
        if (portal) {
            // The object goes up before the name is taken, so whoever sees the name can already
            // read the version.
            QVERIFY(bus.registerObject(path, &service, QDBusConnection::ExportAllProperties));
            QVERIFY(bus.registerService(name));
        }
        // Set in each row, before the offer is made, as init() does not touch this variable.
        qputenv("XDG_CURRENT_DESKTOP", currentDesktop);
        QObject context;
        std::optional<bool> answer;
        desktop::gnomeKeybindingOffer()(&context, [&](bool yes) { answer = yes; });
        // Holds for KDE too, where the bus need not be asked: the answer never comes inside the
        // call, so a caller can finish its own setup first.
        QVERIFY(!answer.has_value());
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, offered);
        if (portal) {
            // The shared connection outlives this function. If the name stayed, later rows would
            // find a portal, and the object must not stay registered when service goes out of
            // scope.
            bus.unregisterService(name);
            bus.unregisterObject(path);
        }
    }
};

// A QCoreApplication is enough: the tests need an event loop for processes and D-Bus, but no
// window.
QTEST_GUILESS_MAIN(TestGnomeKeybinding)
#include "tst_gnomekeybinding.moc"
