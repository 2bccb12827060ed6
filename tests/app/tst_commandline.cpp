// SPDX-License-Identifier: MIT
// The command line: what the arguments ask for, and --search and --list run as a user
// runs them, the real program over a store of its own with no display.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "app/commandline.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "picoran/version.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/userreadings.h"

using namespace Qt::StringLiterals;
using Action = app::CommandLine::Action;

Q_DECLARE_METATYPE(Action)

namespace {

struct Result {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The program's files in the folder, with their bytes: a run that reads must leave them so.
QMap<QString, QByteArray> filesIn(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) out.insert(it.filePath(), file.readAll());
    }
    return out;
}

}  // namespace

class TestCommandLine final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        // A slot face no library holds, with a reading the user gave it, and a store the
        // program has run on before (no first-run faces).
        store::SettingsStore store(m_config.path());
        kao::FaceEditor editor;
        kao::KaoSlots faceSlots(editor);
        faceSlots.setSlot(0, kao::Kao{"", "(", "o", "_", "o", "", ")", ""});
        store::saveKaoSlots(store, faceSlots);
        store::saveUserReadings(store, {{u"(o_o)"_s, {u"わらい"_s, u"じっ"_s}}});
        store.writeDate(store::Area::Picoran, QLatin1String(store::keys::kUser),
                        QLatin1String(store::keys::kInitDate), QDateTime::currentDateTime());
        QVERIFY(store.sync());
        // A damaged file beside it: a reading run must not move it aside.
        QFile damaged(store.fileName(store::Area::Common));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("[broken\x01\n\xff\xfe");
    }

    void arguments_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::newRow("words joined")
            << QByteArrayList{"--search", "happy", " cat "} << Action::Search << "happy cat" << 50;
        QTest::newRow("limit after") << QByteArrayList{"--search", "ねこ", "--limit", "3"}
                                     << Action::Search << u"ねこ"_s << 3;
        QTest::newRow("limit before, joined form")
            << QByteArrayList{"--search", "--limit=7", "warai"} << Action::Search << "warai" << 7;
        QTest::newRow("a face's own characters")
            << QByteArrayList{"--search", "(^o^)"} << Action::Search << "(^o^)" << 50;
        QTest::newRow("list") << QByteArrayList{"--list"} << Action::List << "" << 50;
        QTest::newRow("no words") << QByteArrayList{"--search"} << Action::Error << "" << 50;
        QTest::newRow("blank words")
            << QByteArrayList{"--search", " ", ""} << Action::Error << "" << 50;
        QTest::newRow("limit without a number")
            << QByteArrayList{"--search", "x", "--limit"} << Action::Error << "" << 50;
        QTest::newRow("limit zero")
            << QByteArrayList{"--search", "x", "--limit", "0"} << Action::Error << "" << 50;
        QTest::newRow("limit not a number")
            << QByteArrayList{"--search", "x", "--limit=many"} << Action::Error << "" << 50;
        QTest::newRow("control character")
            << QByteArrayList{"--search", "ne\x1b[2Jko"} << Action::Error << "" << 50;
        QTest::newRow("newline") << QByteArrayList{"--search", "ne\nko"} << Action::Error << ""
                                 << 50;
        QTest::newRow("too long") << QByteArrayList{"--search", QByteArray(10000, 'a')}
                                  << Action::Error << "" << 50;
        QTest::newRow("not UTF-8")
            << QByteArrayList{"--search", "\xe3\x81"} << Action::Error << "" << 50;
        QTest::newRow("not UTF-8, overlong")
            << QByteArrayList{"--search", "\xc0\xaf"} << Action::Error << "" << 50;
        QTest::newRow("version") << QByteArrayList{"--version"} << Action::Version << "" << 50;
        QTest::newRow("version takes nothing more")
            << QByteArrayList{"--version", "--pick"} << Action::Error << "" << 50;
        QTest::newRow("list takes nothing more")
            << QByteArrayList{"--list", "x"} << Action::Error << "" << 50;
    }
    void arguments() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, query);
        QFETCH(int, limit);
        QList<const char*> argv{"picoran"};
        for (const QByteArray& argument : arguments) argv << argument.constData();
        const app::CommandLine line = app::parseArguments(int(argv.size()), argv.constData());
        QCOMPARE(line.action, action);
        if (action == Action::Error) {
            QVERIFY(line.error.startsWith(u"picoran: "_s));
            QVERIFY(line.error.size() < 120);  // one line a user reads, not the query echoed
            return;
        }
        QCOMPARE(line.query, query);
        QCOMPARE(line.limit, limit);
    }

    void versionNeedsNoDisplay() {
        const Result version = run({"--version"});
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out, QByteArray("picoran " PICORAN_VERSION "\n"));
        QCOMPARE(version.err, QByteArray());
    }

    void searchPrintsBestFirst() {
        const Result found = run({"--search", "warai"});
        QCOMPARE(found.code, 0);
        const QList<QByteArray> lines = found.out.split('\n');
        // The user's own face leads its rank, then the library's; one face a line, at most 50.
        QCOMPARE(lines.value(0), "(o_o)");
        QVERIFY(lines.size() > 3);
        QVERIFY(lines.size() <= app::kDefaultSearchLimit + 1);
        QVERIFY(found.out.endsWith('\n'));
        QVERIFY(found.err.isEmpty());

        const Result limited = run({"--search", "--limit", "2", "warai"});
        QCOMPARE(limited.code, 0);
        QCOMPARE(limited.out.count('\n'), 2);
        QCOMPARE(limited.out.split('\n').value(0), "(o_o)");

        const Result kanji = run({"--search", "猫"});
        QCOMPARE(kanji.code, 0);
        QVERIFY(!kanji.out.isEmpty());
    }

    void exitCodes_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<int>("code");
        QTest::newRow("nothing found") << QByteArrayList{"--search", "zzqxj"} << 1;
        QTest::newRow("empty query") << QByteArrayList{"--search", ""} << 2;
        QTest::newRow("10,000 characters")
            << QByteArrayList{"--search", QByteArray(10000, 'a')} << 2;
        QTest::newRow("control characters") << QByteArrayList{"--search", "\x07\x08"} << 2;
        QTest::newRow("invalid UTF-8") << QByteArrayList{"--search", "\xff\xfe"} << 2;
    }
    void exitCodes() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(int, code);
        const Result result = run(arguments);
        QCOMPARE(result.code, code);
        QVERIFY(result.out.isEmpty());
        // A line that says why, never the program's usage or a crash's trace.
        QVERIFY2(result.err.startsWith("picoran: ") && result.err.count('\n') == 1,
                 result.err.constData());
    }

    void listIsTabSeparated() {
        const Result list = run({"--list"});
        QCOMPARE(list.code, 0);
        const QList<QByteArray> lines = list.out.trimmed().split('\n');
        QVERIFY(lines.size() > 100);
        // Readings in romaji too, for launchers where no input method runs.
        QCOMPARE(lines.first(), "(o_o)\tわらい じっ warai jitsu\t"_ba);
        for (const QByteArray& line : lines) QCOMPARE(line.count('\t'), 2);
        // Each face once.
        QSet<QByteArray> faces;
        for (const QByteArray& line : lines) faces.insert(line.left(line.indexOf('\t')));
        QCOMPARE(faces.size(), lines.size());
    }

  private:
    // Runs the real program with no display, over the test's store; checks it wrote nothing.
    Result run(const QByteArrayList& arguments) {
        const QMap<QString, QByteArray> before = filesIn(m_config.path());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_config.path());
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        QStringList args;
        // Arguments as bytes, so text that is not UTF-8 reaches the program as it is.
        for (const QByteArray& argument : arguments) args << QString::fromLocal8Bit(argument);
        process.setProgram(QStringLiteral(PICORAN_EXE));
        process.setArguments(args);
        if (std::any_of(arguments.cbegin(), arguments.cend(), [](const QByteArray& argument) {
                QStringDecoder utf8(QStringDecoder::Utf8);
                const QString decoded = utf8(argument);  // decoding happens here
                Q_UNUSED(decoded);
                return utf8.hasError();
            })) {
            // QProcess would pass such bytes on as UTF-8: a shell's printf gives them raw.
            QString script = QStringLiteral("exec \"$0\"");
            for (const QByteArray& argument : arguments) {
                QString escaped;
                for (unsigned char c : argument)
                    escaped += QStringLiteral("\\%1").arg(c, 3, 8, QChar(u'0'));
                script += QStringLiteral(" \"$(printf '%1')\"").arg(escaped);
            }
            process.setProgram(QStringLiteral("/bin/sh"));
            process.setArguments({QStringLiteral("-c"), script, QStringLiteral(PICORAN_EXE)});
        }
        process.start();
        Result result;
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.code = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        const QMap<QString, QByteArray> after = filesIn(m_config.path());
        if (after != before) result.code = -2;  // something was written or moved
        return result;
    }

    QTemporaryDir m_config;
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
