// SPDX-License-Identifier: MIT
#include <QtTest/qtestspontaneevent.h>
#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLockFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <future>

#include "app/commandline.h"
#include "app/handover.h"
#include "app/program.h"
#include "app/singleinstance.h"
#include "app/standarderror.h"
#include "kao/defaults.h"
#include "kao/kaoslots.h"
#include "store/files/faceimport.h"
#include "store/filesizelimit.h"
#include "store/user/userfaces.h"
#include "store/user/userreadings.h"
#include "windows/picker/pickersearch.h"
#include "windows/quietgrabs.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;
using fixture::StandardErrorCapture;

using store::Area;
namespace keys = store::keys;

namespace {

// Starts the program against throwaway stores and checks what comes of it: windows shown,
// questions asked, exit codes, settings written, lines on standard error. Some tests build a Run,
// which holds the program in this process with a fake desktop and a recorded exit. Others start
// the real executable, where signals, the lock and the hand-over between copies need separate
// processes. A store folder, environment variable or scripted answer has to be in place before
// startUp() is called. The fixture's prompts object is shared by the tests and emptied after each.
const kao::Kao kSmile{"", "(", "^", "o", "^", "", ")", ""};

/** One run of the program over the folder's store, ending in-process. */
struct Run {
    // The program owns the desktop through the unique_ptr, while the raw pointer lets a test reach
    // the fake one. The member desktop is declared before program, so it is set first and can be
    // handed on; swapping the two declarations would pass an uninitialised pointer.
    Run() : desktop(new fixture::FakeDesktop), program(std::unique_ptr<desktop::Desktop>(desktop)) {
        // Ending the program adds its code to exits instead of leaving the process, so a test can
        // go on and look at the store afterwards. The lambda holds this, so a Run has to stay
        // where it was built.
        program.setExitFunction([this](int code) { exits << code; });
    }
    template <class T = QWidget>
    T* mainChild(const QString& name) const {
        // Looks the widget up by object name and type below the main window. The result is null
        // when nothing matches, for example when the name is right but T is not the widget's
        // class.
        return program.mainWindow().findChild<T*>(name);
    }

    fixture::FakeDesktop* desktop;
    app::Program program;
    QList<int> exits;
};

/** Records the main window's titles as they change. */
class TitleLog final : public QObject {
  public:
    // A filter on the application sees the events of the objects in its thread, so titles are
    // recorded even for a window that does not exist yet when the log is made. It has to be built
    // before the Run for that.
    TitleLog() { qApp->installEventFilter(this); }
    ~TitleLog() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event after the title has been set, so windowTitle() is already the new
        // one. Returning false below lets the event go on to the window.
        if (event->type() == QEvent::WindowTitleChange && watched->objectName() == "frmMain")
            titles << static_cast<QWidget*>(watched)->windowTitle();
        return false;
    }
    QStringList titles;
};

// A file that cannot be opened gives empty bytes, the same as an empty file. Tests that poll with
// contains() rely on this: until the file is there the check is simply false and they try again.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether each of the signals is caught (SigCgt) or ignored (SigIgn) by the process, as
// Linux shows it in /proc.
bool signalsIn(const char* field, qint64 pid, std::initializer_list<int> which) {
    // Reads one line of the process's status and tests a bit for each signal; the answer is true
    // when the whole list is set. A process that is gone has no status file, so the field is not
    // found and the answer is false.
    const QByteArray status = fileBytes(QStringLiteral("/proc/%1/status").arg(pid));
    const qsizetype at = status.indexOf(field);
    if (at < 0) return false;
    const qsizetype from = at + qstrlen(field);
    // The value after the field name is a hexadecimal mask in which signal n is bit n - 1. SIGHUP
    // (1), SIGINT (2) and SIGTERM (15) are bits 0, 1 and 14, so a mask must contain 0x4003 to pass
    // for the three. Text that is no number gives 0, which has no signal in it.
    const quint64 mask =
        status.mid(from, status.indexOf('\n', at) - from).trimmed().toULongLong(nullptr, 16);
    for (int signal : which)
        if (!(mask & (quint64(1) << (signal - 1)))) return false;
    return true;
}

bool catchesSignals(qint64 pid, std::initializer_list<int> which) {
    return signalsIn("SigCgt:", pid, which);
}

// The real executable over the folder's store, offscreen. Whatever the test runner ignores
// (a background job ignores SIGINT), it starts with the signals as from a terminal.
void startProgram(QProcess& process, const QTemporaryDir& config, bool underNohup = false) {
    // The child gets this process's environment, including the XDG_RUNTIME_DIR set in
    // initTestCase(), so its lock path can be compared with the one worked out here. Its settings
    // go to the given config folder, and offscreen spares it a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    // This runs in the child between fork and exec. An ignored signal stays ignored across exec,
    // so what the test runner ignores has to be reset here. SIGHUP is ignored after the loop,
    // since the loop would otherwise put it back to the default.
    process.setChildProcessModifier([underNohup] {
        for (int s : {SIGINT, SIGHUP, SIGTERM}) std::signal(s, SIG_DFL);
        if (underNohup) std::signal(SIGHUP, SIG_IGN);
    });
    process.start(PICORAN_EXE, {});
}

}  // namespace

// Lets the enum be held in a QVariant, which the "grab" column of the shortcut test and its QFETCH
// need.
Q_DECLARE_METATYPE(desktop::ShortcutGrab)

class TestProgram final : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before the tests. The runtime folder is replaced for this process and, by
    // inheritance, for the programs it starts, so locks and sockets kept there do not meet those
    // of a copy the user is running.
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    // Called before each test and each data row. The program then puts its questions to m_prompts,
    // which answers from a list and records the calls, so no box waits for a click.
    void init() { windows::setPrompts(&m_prompts); }
    void cleanup() {
        windows::setPrompts(nullptr);
        // Drops the answers left over and the calls recorded, so that the counts in the next test
        // start at zero.
        m_prompts = {};
    }

    // Starts over an empty folder and checks the seeded lists and faces, then shuts down and
    // checks what reached the store.
    void firstRunSeedsTheDefaults() {
        fixture::FreshStoreFolder folder;
        Run run;
        QVERIFY(run.program.startUp());
        kao::FaceEditor& editor = run.program.editor();
        for (int c = 0; c < kao::kColumns; ++c) {
            // A first run seeds 24 entries in each column, and the combo box has to offer the same
            // number as the editor's list behind it.
            QCOMPARE(editor.list(c).size(), 24);
            QCOMPARE(run.mainChild<QComboBox>(QStringLiteral("cboBuhin(%1)").arg(c))->count(), 24);
            QCOMPARE(editor.list(c).at(0), kao::defaultBuhin()[0][c]);
        }
        const QStringList faces{"(^o^)", "(ｰ_ｰ#)", "(;_;)", "o(^^)o"};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(run.mainChild<QPushButton>(QStringLiteral("cmdKao(%1)").arg(k))->text(),
                     faces[k]);
        // Four default faces are expected, so the fifth button has no text.
        QCOMPARE(run.mainChild<QPushButton>("cmdKao(4)")->text(), QString());
        QCOMPARE(editor.currentKao(), kao::Kao{});
        QCOMPARE(run.mainChild<QComboBox>("cboBuhin(1)")->currentText(), QString());
        QVERIFY(!editor.undoEnabled());
        QCOMPARE(run.program.mainWindow().windowTitle(), kao::appTitle());
        QVERIFY(run.program.mainWindow().isVisible());
        QVERIFY(!run.program.mainWindow().isCompact());
        QVERIFY(!run.program.palette().isVisible());
        QVERIFY(m_prompts.calls.isEmpty());

        run.program.shutDown();
        QCOMPARE(run.exits, QList<int>{0});
        store::SettingsStore stored;
        for (int c = 0; c < kao::kColumns; ++c) {
            // Of the 24 entries in a list, those at 0 to 15 are stored. The fallback "?" would
            // show one that is missing, and at index 16 the fallback "none" has to come back,
            // which proves that nothing was written there.
            for (int e = 0; e < 16; ++e)
                QCOMPARE(stored.read(Area::Picoran, keys::kCboBuhin, keys::indexKey(c, e), "?"),
                         editor.list(c).at(e));
            QCOMPARE(stored.read(Area::Picoran, keys::kCboBuhin, keys::indexKey(c, 16), "none"),
                     "none");
        }
        // Face 0 is "(^o^)" and its column 3 holds the mouth, so the key for (0, 3) reads "o".
        QCOMPARE(stored.read(Area::Picoran, keys::kKao, keys::indexKey(0, 3), "?"), "o");
        const QDateTime initdate = stored.readDate(Area::Picoran, keys::kUser, keys::kInitDate);
        QVERIFY(initdate.isValid());
        // The date has to be that of this run; a minute either way leaves room for a slow machine.
        QVERIFY(qAbs(initdate.secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(stored.read(Area::Common, keys::kPath, keys::kPicoran, ""),
                 QCoreApplication::applicationDirPath());
        QVERIFY(m_prompts.calls.isEmpty());
    }

    void secondRunRestoresTheLastFace() {
        fixture::FreshStoreFolder folder;
        QDateTime first;
        {
            // The block ends the first program before the second one opens the same store.
            Run run;
            QVERIFY(run.program.startUp());
            run.program.editor().setKao(kSmile);
            // The menu item is switched on in the first run so that the second can show, further
            // down, that it starts unchecked again: this choice is not carried over, unlike the
            // face.
            run.program.mainWindow().mnuMe()->trigger();
            first = run.program.initDate();
            run.program.shutDown();
        }
        Run run;
        QVERIFY(run.program.startUp());
        QCOMPARE(run.program.editor().currentKao(), kSmile);
        QCOMPARE(run.mainChild<QComboBox>("cboBuhin(3)")->currentText(), QStringLiteral("o"));
        QVERIFY(!run.program.editor().undoEnabled());
        // The stored lists, loaded a box at a time, are what the boxes offer.
        for (int c = 0; c < kao::kColumns; ++c) {
            const QStringList& entries = run.program.editor().list(c).entries();
            // The first run had 24 entries in each list; a later run has the 16 that were stored.
            QCOMPARE(entries.size(), 16);
            const auto* box = run.mainChild<QComboBox>(QStringLiteral("cboBuhin(%1)").arg(c));
            QStringList shown;
            for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
            QCOMPARE(shown, entries);
        }
        // Compared in whole seconds, so the part below a second does not count.
        QCOMPARE(run.program.initDate().toSecsSinceEpoch(), first.toSecsSinceEpoch());
        QVERIFY(!run.program.mainWindow().mnuMe()->isChecked());
        QVERIFY(!run.program.editor().eyeLinkage());
    }

    // The log is made before the Run, since the titles change inside startUp() and would be missed
    // later. The face comes in from its right end, as ")", "_^)" and then "＼(^_^)" before the
    // title, and the plain title stands at both ends of the list.
    void theTitleIsDrawnWhileLoading() {
        fixture::FreshStoreFolder folder;
        TitleLog log;
        Run run;
        QVERIFY(run.program.startUp());
        const QString t = kao::appTitle();
        QCOMPARE(log.titles, (QStringList{t, ")" + t, "_^)" + t, "＼(^_^)" + t, t}));
    }

    void theStoredViewIsSettled() {
        fixture::FreshStoreFolder folder;
        {
            // The flags are written through a store of its own, whose block ends before the
            // program is built and reads them.
            store::SettingsStore stored;
            stored.write(Area::Picoran, keys::kFormRCon, keys::kMMain, "False");
            stored.write(Area::Picoran, keys::kFormMain, keys::kRCon, "False");
        }
        Run run;
        QVERIFY(run.program.startUp());
        // The provisional view stores "rcon" True, so the palette is shown alone.
        QVERIFY(run.program.palette().isVisible());
        QVERIFY(!run.program.mainWindow().isVisible());
        QVERIFY(run.program.mainWindow().mnuRCon()->isChecked());
    }

    // The ways "cmdEnd", "mnuEnd" and "mnuClose" are also the object names by which the test finds
    // the button or action, so they must match those in the windows.
    void everyWayOfQuittingShutsDown_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("main window closed") << "main close";
        QTest::newRow("end button") << "cmdEnd";
        QTest::newRow("end menu item") << "mnuEnd";
        QTest::newRow("palette quit item") << "mnuClose";
        QTest::newRow("palette closed by the user") << "palette close";
    }
    void everyWayOfQuittingShutsDown() {
        QFETCH(QString, way);
        fixture::FreshStoreFolder folder;
        Run run;
        QVERIFY(run.program.startUp());
        // With the palette shown as well as the main window, the shutdown has two windows to deal
        // with, and both view flags checked below have to be stored as "True".
        run.program.mainWindow().mnuRCon()->trigger();  // both windows
        run.program.editor().setKao(kSmile);
        windows::RemotePalette& palette = run.program.palette();
        if (way == "main close") {
            run.program.mainWindow().close();
        } else if (way == "cmdEnd") {
            QTest::mouseClick(run.mainChild("cmdEnd"), Qt::LeftButton);
        } else if (way == "palette close") {
            // A close that comes from the window system is marked as spontaneous, which close()
            // called from code is not. The mark is set by hand, and the event is delivered through
            // QObject because event() is protected in QWidget.
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            static_cast<QObject*>(&palette)->event(&close);
        } else {
            // The item "mnuEnd" belongs to the main window and "mnuClose" to the palette. The cast
            // gives both branches of the choice one type.
            QWidget* owner =
                way == "mnuEnd" ? static_cast<QWidget*>(&run.program.mainWindow()) : &palette;
            owner->findChild<QAction*>(way)->trigger();
        }
        // One code, 0, and not two: closing a window during the shutdown must not start a second
        // one.
        QCOMPARE(run.exits, QList<int>{0});
        QVERIFY(run.program.hasEnded());
        store::SettingsStore stored;
        QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kRCon, ""), "True");
        // The key "2" is the column, and kSmile has "^" there.
        QCOMPARE(stored.read(Area::Picoran, keys::kLastKao, "2", ""), "^");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kMMain, ""), "True");
        // Nothing runs after the end.
        run.program.shutDown();
        run.program.mainWindow().close();
        QCOMPARE(run.exits, QList<int>{0});
    }

    // Answers are used up in order, one for each question. A Retry leads to the next question, so
    // Retry, Retry, Ignore means three calls and then a start.
    void secondInstance_data() {
        QTest::addColumn<QList<windows::Prompts::Answer>>("answers");
        QTest::addColumn<bool>("starts");
        using P = windows::Prompts;
        QTest::newRow("abort ends at once") << QList<P::Answer>{P::Abort} << false;
        QTest::newRow("ignore starts anyway") << QList<P::Answer>{P::Ignore} << true;
        QTest::newRow("retry asks again")
            << QList<P::Answer>{P::Retry, P::Retry, P::Ignore} << true;
    }
    void secondInstance() {
        QFETCH(QList<windows::Prompts::Answer>, answers);
        QFETCH(bool, starts);
        fixture::FreshStoreFolder folder;
        // Another lock object in this process plays the first copy. It lives to the end of the
        // test, so the lock is still held when a start goes ahead after Ignore.
        QLockFile other(app::SingleInstance::defaultLockPath());
        QVERIFY(other.tryLock(0));
        m_prompts.answers = answers;
        Run run;
        QCOMPARE(run.program.startUp(), starts);
        QCOMPARE(m_prompts.calls.size(), answers.size());
        for (const auto& call : m_prompts.calls) {
            QCOMPARE(call.text,
                     QStringLiteral("ピコラン顔文字は、二つ以上同時に起動しないでください。"));
            QCOMPARE(call.style, int(windows::Prompts::kAbortRetryIgnoreStop));
            QCOMPARE(call.title, QStringLiteral("Brackenhue"));
        }
        if (!starts) {
            // After Abort no top-level window of the application may be on screen.
            for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!w->isVisible());
        }
    }

    void aCrashedInstancesLockDoesNotCount() {
        fixture::FreshStoreFolder folder;
        const QString path = app::SingleInstance::defaultLockPath();
        QByteArray contents;
        {
            // A real lock is taken so that the file has the form QLockFile writes. It is read
            // while the lock is held, because the file is removed when the lock object goes at the
            // end of the block.
            QLockFile crashed(path);
            QVERIFY(crashed.tryLock(0));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            contents = file.readAll();
        }
        // The same lock, left by a process that is gone.
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForFinished());
        // QProcess gives 0 as the id of a process that is not running, and then 999999 is used.
        const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
        // The first line of a lock file is the process id. It alone is replaced: what follows from
        // the first line break on is kept, so the host name still matches and the id is what
        // decides whether the owner lives.
        contents = QByteArray::number(deadPid) + contents.mid(contents.indexOf('\n'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        Run run;
        QVERIFY(run.program.startUp());
        QVERIFY(m_prompts.calls.isEmpty());
    }

    void aRunningThenKilledInstance() {
        // The real program in another process: while it runs a new start asks; once it has
        // been killed, its lock is left behind and a new start goes ahead without asking.
        fixture::FreshStoreFolder folder;
        QTemporaryDir config;
        QProcess first;
        startProgram(first, config);
        QVERIFY(first.waitForStarted());
        const QString lock = app::SingleInstance::defaultLockPath();
        // The file exists a moment before its contents do. Waiting for a size above zero means the
        // owner's id can be read by the start that follows.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(lock).size() > 0, 20000);

        m_prompts.answers = {windows::Prompts::Abort};
        {
            Run run;
            QVERIFY(!run.program.startUp());
        }
        QCOMPARE(m_prompts.calls.size(), 1);

        // This is SIGKILL, which a program cannot handle, so no shutdown runs and the lock file
        // stays, as the check two lines down confirms.
        first.kill();
        // Waiting also collects the dead child. Until then its process id would still exist, and
        // the lock would look as if its owner were alive.
        QVERIFY(first.waitForFinished());
        QVERIFY(QFileInfo::exists(lock));
        m_prompts.calls.clear();
        Run run;
        QVERIFY(run.program.startUp());
        QVERIFY(m_prompts.calls.isEmpty());
    }

    // Expects one box at start-up, none for the timed write and one more at the shutdown, which
    // still ends with code 0.
    void aStoreThatCannotBeWrittenIsReported() {
        fixture::FreshStoreFolder folder;
        const QString file = QDir(folder.path()).filePath("BKHpicoran.conf");
        // A folder where the settings file belongs: nothing can be written there.
        QVERIFY(QDir().mkpath(file));
        Run run;
        QVERIFY(run.program.startUp());
        // Said at start-up, before the user changes anything.
        QCOMPARE(m_prompts.calls.size(), 1);
        QVERIFY2(m_prompts.calls[0].text.startsWith("設定を保存できません。\n" + file),
                 qPrintable(m_prompts.calls[0].text));
        // No box at each timed write in between.
        run.program.editor().setKao(kSmile);
        // Twice the save delay is long enough for the timed write to have come due and failed, so
        // a count still at 1 shows that it was silent.
        QTest::qWait(app::Program::kSaveDelayMs * 2);
        QCOMPARE(m_prompts.calls.size(), 1);
        run.program.shutDown();
        QCOMPARE(m_prompts.calls.size(), 2);
        const auto& call = m_prompts.calls[1];
        QVERIFY2(call.text.contains(file), qPrintable(call.text));
        QCOMPARE(call.style, int(windows::Prompts::kOkExclamation));
        QCOMPARE(call.title, kao::appTitle());
        QCOMPARE(run.exits, QList<int>{0});
    }

    // Whoever changes what is stored: the part boxes, or the user's faces and readings (the
    // picker and the import change them through their owner).
    void aFailedTimedWriteIsShownOnceAndTriedAgain_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("the face being edited") << "editor";
        QTest::newRow("a reading given to a face") << "reading";
        QTest::newRow("faces taken in") << "import";
    }

    void aFailedTimedWriteIsShownOnceAndTriedAgain() {
        QFETCH(QString, by);
        fixture::FreshStoreFolder folder;
        Run run;
        QVERIFY(run.program.startUp());
        QVERIFY(m_prompts.calls.isEmpty());
        // Makes a change that leaves the mark in the settings file, by one of three routes: a face
        // in the editor, a reading for the face "(mark)", or the import of that face.
        const auto change = [&](const char* mark) {
            const QString face = u"(%1)"_s.arg(QLatin1String(mark));
            if (by == u"editor"_s)
                run.program.editor().setKao({"", "(", mark, "", "", "", ")", ""});
            else if (by == u"reading"_s)
                run.program.userFaces().setReadings(face, {u"よみ"_s});
            else
                run.program.userFaces().takeIn(store::parseFaceImport(face.toUtf8()), {});
        };
        const QString file = run.program.store().fileName(Area::Picoran);
        // Something the program cannot write over, put there while it runs.
        QVERIFY(QDir().mkpath(file));
        for (const char* mark : {"first", "second"}) {
            change(mark);
            // For "first" this waits for the box to appear. For "second" the count is 1 already
            // and it passes at once, so the wait after the loop is what gives the second failure
            // time to show a box.
            QTRY_COMPARE_WITH_TIMEOUT(m_prompts.calls.size(), 1, 10000);
        }
        QTest::qWait(app::Program::kSaveDelayMs * 2);
        QCOMPARE(m_prompts.calls.size(), 1);
        QVERIFY2(m_prompts.calls[0].text.startsWith("設定を保存できませんでした。\n" + file),
                 qPrintable(m_prompts.calls[0].text));
        QVERIFY(m_prompts.calls[0].text.contains("同じ名前のフォルダーがあります。"));
        // Once the way is clear, the next change is written.
        QVERIFY(QDir(file).removeRecursively());
        change("third");
        QTRY_VERIFY_WITH_TIMEOUT(fileBytes(file).contains("third"), 10000);
        QCOMPARE(m_prompts.calls.size(), 1);
        // Nothing changed while it could not be written was lost.
        if (by != u"editor"_s) QVERIFY(fileBytes(file).contains("(second)"));
    }

    void aStoreWithFacesButNoDateIsNoFirstRun() {
        fixture::FreshStoreFolder folder;
        {
            store::SettingsStore stored;
            // Faces are keyed as face/column and lists as column/entry: "0/2" is column 2 of face
            // 0, while "2/0" is entry 0 of column 2.
            stored.write(Area::Picoran, keys::kKao, "0/2", "mine");
            stored.write(Area::Picoran, keys::kCboBuhin, "2/0", "myeye");
        }
        Run run;
        QVERIFY(run.program.startUp());
        QVERIFY(run.program.initDate().isValid());
        QCOMPARE(run.program.faceSlots().slot(0)[2], "mine");
        // Sixteen entries, where seeding would have given 24, show that the defaults were not laid
        // over the user's list although no date was stored.
        QCOMPARE(run.program.editor().list(2).size(), 16);
        QCOMPARE(run.program.editor().list(2).at(0), "myeye");
        QVERIFY(m_prompts.calls.isEmpty());
    }

    // Puts bytes that are no settings where the file belongs. The program has to move them aside
    // unchanged, tell the user where, and start with the defaults.
    void aDamagedStoreIsKeptAsideAndTheUserTold() {
        fixture::FreshStoreFolder folder;
        const QString file = QDir(folder.path()).filePath("BKHpicoran.conf");
        const QByteArray garbage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(garbage);
        }
        // Has to be registered before the program reads the store. It also makes the warning
        // compulsory: the test fails if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read as settings"));
        Run run;
        QVERIFY(run.program.startUp());
        QCOMPARE(m_prompts.calls.size(), 1);
        const QString text = m_prompts.calls[0].text;
        QVERIFY2(text.startsWith("設定ファイルを読み込めませんでした。\n" + file),
                 qPrintable(text));
        // The last line of the message is the path of the kept copy, which is the settings file's
        // name with a dot and more after it.
        const QString keptAs = text.section('\n', -1);
        QVERIFY(keptAs.startsWith(file + "."));
        QCOMPARE(fileBytes(keptAs), garbage);
        // Nothing of the user's was readable: the defaults, as at a first run.
        QCOMPARE(run.program.faceSlots().slot(0), kao::defaultFaces()[0]);
        // The shutdown writes new settings under the old name. The kept copy must survive that,
        // and a store opened afterwards has to read the new file without putting it aside too.
        run.program.shutDown();
        QCOMPARE(m_prompts.calls.size(), 1);
        QCOMPARE(fileBytes(keptAs), garbage);
        QVERIFY(store::SettingsStore().keptAside().isEmpty());
    }

    void sigtermStoresEverythingQuietly() {
        fixture::FreshStoreFolder folder;
        Run run;
        QVERIFY(run.program.startUp());
        run.program.editor().setKao(kSmile);
        // Sent to the test process itself, so the handler has to be in place once startUp()
        // returns; the default action would end the tests. The exit is waited for because the
        // shutdown is carried out from the event loop, not inside raise().
        std::raise(SIGTERM);
        QTRY_COMPARE(run.exits, QList<int>{0});
        store::SettingsStore stored;
        QCOMPARE(stored.read(Area::Picoran, keys::kLastKao, "1", ""), "(");
        QVERIFY(stored.readDate(Area::Picoran, keys::kUser, keys::kInitDate).isValid());
        QVERIFY(m_prompts.calls.isEmpty());
    }

    void endingSignalsStoreEverything_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
        QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    // Sends the signal to a separate process and judges the end from outside: how it exited, what
    // its settings file holds and whether its lock is gone.
    void endingSignalsStoreEverything() {
        // The real program: only its own process shows how it ends.
        QFETCH(int, signal);
        QTemporaryDir config;
        QProcess program;
        startProgram(program, config);
        QVERIFY(program.waitForStarted());
        // Started up: the handlers are installed at the end of the start-up.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignals(program.processId(), {SIGINT, SIGHUP, SIGTERM}),
                                 20000);
        // Sent earlier, before the handlers are there, the signal would kill the program by its
        // default action and the exit status would be CrashExit instead of NormalExit.
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // What only the shutdown's storing writes, and the lock given back.
        QSettings stored(config.filePath("BKHpicoran.conf"), QSettings::IniFormat);
        QCOMPARE(stored.value("formmain/rcon").toString(), "False");
        QVERIFY(!stored.value("user/initdate").toString().isEmpty());
        // Column 7 and entry 15 are the last of those stored. The fallback "missing" tells an
        // entry stored as empty from one that was not written.
        QCOMPARE(stored.value("cbobuhin/7/15", "missing").toString(), QString());
        QVERIFY(!QFileInfo::exists(app::SingleInstance::defaultLockPath()));
    }

    void underNohupTheHangupStaysIgnored() {
        QTemporaryDir config;
        QProcess program;
        startProgram(program, config, true);
        QVERIFY(program.waitForStarted());
        // SIGHUP is left out of this wait because it must not be caught here. Once the other two
        // handlers are installed the program has had its chance to take SIGHUP too, so the check
        // for ignoring it means something.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignals(program.processId(), {SIGINT, SIGTERM}), 20000);
        // Closing the terminal must not end a program started to outlive it.
        QVERIFY(signalsIn("SigIgn:", program.processId(), {SIGHUP}));
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }

    void aShutdownBeyondTheFileSizeLimitIsReported() {
        fixture::FreshStoreFolder folder;
        Run run;
        QVERIFY(run.program.startUp());
        const QString file = run.program.store().fileName(Area::Picoran);
        {
            // Unless the program ignores SIGXFSZ, the write past the limit kills this process.
            testing::FileSizeLimit limit(1000, false);
            // Without the limit the shutdown would succeed and the checks below would test
            // nothing. The limit is confined to this block so that it covers the shutdown and not
            // what the test does later.
            QVERIFY(limit.isSet());
            run.program.shutDown();
        }
        QCOMPARE(run.exits, QList<int>{0});
        QCOMPARE(m_prompts.calls.size(), 1);
        QCOMPARE(m_prompts.calls[0].text,
                 QStringLiteral("設定を保存できませんでした。\n") + file +
                     QStringLiteral("\nファイルの大きさの上限を超えます。"));
        QCOMPARE(m_prompts.calls[0].style, int(windows::Prompts::kOkExclamation));
        // No cut file is left to be read as the settings of the next run.
        QVERIFY(!QFileInfo::exists(file));
    }

    // Changes a face, a list and the edited face, waits for the timed write and then drops the
    // program without a shutdown. The next run must find the three changes.
    void theUserDataIsWrittenSoonAfterItChanges() {
        fixture::FreshStoreFolder folder;
        std::array<kao::Kao, kao::kSlots> faces;
        faces[2] = {"", "(", "slotmark", "_", "slotmark", "", ")", ""};
        const kao::Kao last{"", "(", "^", "lastmark", "^", "", ")", ""};
        {
            Run run;
            QVERIFY(run.program.startUp());
            const QString file = run.program.store().fileName(Area::Picoran);
            // Replaces the slots as a whole, so slot 0 becomes empty. That lets the next run show
            // that the default faces were not seeded again.
            run.program.faceSlots().replaceAll(faces);
            run.program.editor().setEntry(5, 0, "listmark");
            run.program.editor().setKao(last);
            // Not with each change: once, shortly after.
            QVERIFY(!fileBytes(file).contains("lastmark"));
            QTRY_VERIFY_WITH_TIMEOUT(fileBytes(file).contains("lastmark"), 10000);
            // The marks for the slot and the list were set before "lastmark", so one look at the
            // file is enough: a write that holds the last change has to hold the earlier ones.
            const QByteArray bytes = fileBytes(file);
            QVERIFY(bytes.contains("slotmark"));
            QVERIFY(bytes.contains("listmark"));
            QVERIFY(!run.program.hasEnded());
            QVERIFY(run.exits.isEmpty());
            // The run never reaches its end (killed, crashed, X connection lost).
        }
        Run next;
        QVERIFY(next.program.startUp());
        QCOMPARE(next.program.editor().currentKao(), last);
        QCOMPARE(next.program.faceSlots().slot(2), faces[2]);
        // No second first run: the defaults are not seeded over the user's faces and lists.
        QCOMPARE(next.program.faceSlots().slot(0), kao::Kao{});
        QCOMPARE(next.program.editor().list(5).size(), 16);
        QCOMPARE(next.program.editor().list(5).at(0), "listmark");
    }

    // The texts in "out" and "err" are beginnings, not the whole output, and an empty one means
    // that the stream must stay empty. A wrong command line exits with 2, help with 0.
    void theCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QStringLiteral("使い方: picoran")
                              << QString();
        QTest::newRow("an unknown option")
            << QStringList{"--pik"} << 2 << QString()
            << QStringLiteral(
                   "picoran: 知らないオプションです: --pik（picoran --help で使い方）\n");
        QTest::newRow("a word") << QStringList{"pick"} << 2 << QString()
                                << QStringLiteral("picoran: 知らないオプションです: pick");
        QTest::newRow("two options")
            << QStringList{"--pick", "--palette"} << 2 << QString()
            << QStringLiteral("picoran: 指定できるオプションは一つだけです");
    }
    void theCommandLine() {
        // Answered before any window system is opened: no display at all here.
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the xcb platform and no display, creating a GUI application would fail. A proper
        // answer therefore shows that the arguments were dealt with before that.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        process.setProcessEnvironment(env);
        process.start(PICORAN_EXE, arguments);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), exitCode);
        const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
        if (!out.isEmpty()) QVERIFY(stdOut.contains("bindsym Ctrl+Alt+k exec picoran --pick"));
        QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
        // A refusal has to be one line, ending in a line break, whatever row it comes from.
        if (!err.isEmpty()) QCOMPARE(stdErr.count('\n'), 1);
    }

    // Each row pairs a desktop and its answer with the pieces that must all occur in the one line
    // said. The desktop name matters for the advice: Refused points to the GNOME menu item under
    // GNOME and to the system settings under KDE. The name may be a list, as in "ubuntu:GNOME".
    void theShortcutIsToldOnceTheDesktopHasAnswered_data() {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<desktop::ShortcutGrab>("grab");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("said");
        using desktop::ShortcutGrab;
        const QString gnomeWay = u"「GNOME のショートカットに登録...」"_s;
        const QString bindsym = u"bindsym Ctrl+Alt+k exec picoran --pick"_s;
        QTest::newRow("X11's own grab")
            << QByteArray("GNOME") << ShortcutGrab::Registered << QString()
            << QStringList{u"Ctrl+Alt+K で顔文字を選べます（X11 に登録しました）"_s};
        QTest::newRow("the desktop's, with the keys the user chose there")
            << QByteArray("KDE") << ShortcutGrab::RegisteredWithDesktop << u"Meta+K"_s
            << QStringList{
                   u"Meta+K で顔文字を選べます（デスクトップのショートカットに登録しました）"_s};
        QTest::newRow("the desktop's, no keys given yet")
            << QByteArray("KDE") << ShortcutGrab::RegisteredWithDesktop << QString()
            << QStringList{u"キーはデスクトップの設定で決めてください"_s};
        QTest::newRow("another program holds it")
            << QByteArray("GNOME") << ShortcutGrab::Taken << QString()
            << QStringList{u"Ctrl+Alt+K はほかのプログラムが使っている"_s};
        QTest::newRow("GNOME 48 refused: the GNOME way")
            << QByteArray("GNOME") << ShortcutGrab::Refused << QString()
            << QStringList{u"デスクトップが Ctrl+Alt+K の登録を許可しませんでした"_s, gnomeWay};
        QTest::newRow("KDE refused: its own settings")
            << QByteArray("KDE") << ShortcutGrab::Refused << QString()
            << QStringList{u"許可しませんでした"_s, u"システム設定の「ショートカット」"_s};
        QTest::newRow("the portal could not: the GNOME way")
            << QByteArray("GNOME") << ShortcutGrab::Failed << QString()
            << QStringList{u"デスクトップのポータルが Ctrl+Alt+K を登録できませんでした"_s,
                           gnomeWay};
        QTest::newRow("the desktop never answered")
            << QByteArray("sway") << ShortcutGrab::NoAnswer << QString()
            << QStringList{u"デスクトップが答えなかった"_s, bindsym};
        QTest::newRow("GNOME before 48: nothing refused, the GNOME way")
            << QByteArray("ubuntu:GNOME") << ShortcutGrab::Unsupported << QString()
            << QStringList{u"このデスクトップではプログラムが Ctrl+Alt+K を登録できません"_s,
                           gnomeWay};
        QTest::newRow("sway: the compositor's binding")
            << QByteArray("sway") << ShortcutGrab::Unsupported << QString() << QStringList{bindsym};
    }
    void theShortcutIsToldOnceTheDesktopHasAnswered() {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(desktop::ShortcutGrab, grab);
        QFETCH(QString, trigger);
        QFETCH(QStringList, said);
        const QByteArray desktopBefore = qgetenv("XDG_CURRENT_DESKTOP");
        // A failed QVERIFY returns from the test at once, and the guard puts the variable back in
        // that case too.
        const auto restore = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", desktopBefore); });
        qputenv("XDG_CURRENT_DESKTOP", currentDesktop);
        fixture::FreshStoreFolder folder;
        StandardErrorCapture standardError;
        Run run;
        QVERIFY(run.program.startUp());
        // Asked once the windows are up, and nothing said while the desktop thinks.
        QTRY_VERIFY(run.desktop->shortcutAnswered);
        QCOMPARE(run.desktop->shortcutChords,
                 QList<QKeyCombination>{Qt::ControlModifier | Qt::AltModifier | Qt::Key_K});
        // Gives events already waiting a chance to run, so that a line said too soon would be
        // caught by the next check.
        QCoreApplication::processEvents();
        QCOMPARE(standardError.said(), QStringList());

        // Answers as the desktop would, with the outcome and the keys it assigned. An empty
        // trigger means that it named none.
        run.desktop->shortcutAnswered({grab, trigger});
        const QStringList lines = standardError.said();
        QCOMPARE(lines.size(), 1);
        for (const QString& part : said)
            QVERIFY2(lines.first().contains(part), qPrintable(lines.first()));
        // Nothing says the desktop refused where it refused nothing.
        if (grab != desktop::ShortcutGrab::Refused)
            QVERIFY2(!lines.first().contains(u"許可しません"_s), qPrintable(lines.first()));

        // Each press opens the picker.
        QVERIFY(!run.program.picker());
        run.desktop->shortcutPressed();
        QVERIFY(run.program.picker());
    }

    void aCommandWithNoCopyRunningIsCarriedOutAfterTheStart() {
        fixture::FreshStoreFolder folder;
        Run run;
        // A plain first run leaves the palette hidden, as firstRunSeedsTheDefaults() checks, so a
        // visible one here comes from the command.
        QVERIFY(run.program.startUp(app::Command::Palette));
        QVERIFY(run.program.palette().isVisible());
        QVERIFY(m_prompts.calls.isEmpty());
    }

    // Switches the input method option on, gives a face a reading and waits until the phrase file
    // has it. The data folder is redirected before the program starts, so the file lands in a
    // temporary one.
    void aReadingGivenInThePickerReachesTheInputMethod() {
        fixture::FreshStoreFolder folder;
        QTemporaryDir data;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        {
            Run run;
            QVERIFY(run.program.startUp());
            auto* tools = run.program.mainWindow().findChild<QMenu*>(u"mnuTool"_s);
            QVERIFY(tools);
            QAction* option = nullptr;
            for (QAction* action : tools->actions())
                if (action->objectName() == u"mnuImeKao"_s) option = action;
            QVERIFY(option);
            option->trigger();
            run.program.carryOut(app::Command::Pick);
            QVERIFY(run.program.pickerSearch());
            run.program.userFaces().setReadings(u"(o_o)"_s, {u"じと"_s});
            const QString phrases = data.path() + u"/fcitx5/data/quickphrase.d/picoran.mb"_s;
            // Returns an empty string while the file does not exist, so the polling below can
            // begin before the first write.
            const auto written = [&] {
                QFile file(phrases);
                return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                      : QString();
            };
            // The reading じと is written in Latin letters as jito, followed by the face in
            // quotation marks.
            QTRY_VERIFY(written().contains(u"jito \"(o_o)\""_s));
        }
        // qgetenv() gives a null array for a variable that was not set. It is then removed again,
        // since setting it would leave it present but empty. The Run is gone by this point, as its
        // block has ended.
        if (oldData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    }

    void theRunningCopyTakesHandedOverCommands() {
        fixture::FreshStoreFolder folder;
        Run run;
        QVERIFY(run.program.startUp());
        // Listening once the first window is on screen.
        QTRY_VERIFY(run.program.handOverServer());
        QVERIFY(!run.program.palette().isVisible());
        QSignalSpy picks(&run.program, &app::Program::pickRequested);
        for (app::Command command : {app::Command::Pick, app::Command::Palette}) {
            // The sender waits for an answer that this thread's event loop has to give, so calling
            // it here directly would block both sides. It runs in a second thread while the loop
            // below keeps handling events.
            auto start = std::async(std::launch::async, [command] {
                return app::handOverToRunningCopy(command, app::HandOverServer::defaultPath(),
                                                  app::SingleInstance::defaultLockPath());
            });
            // A wait of zero just asks whether the result is there; get() after the loop therefore
            // returns without blocking.
            while (start.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCOMPARE(start.get(), app::HandOver::Delivered);
        }
        // Delivered says that the command was taken, and the palette may appear a little later.
        // Two commands were sent, but pickRequested counts one, since the palette command does not
        // emit it.
        QTRY_VERIFY(run.program.palette().isVisible());
        QCOMPARE(picks.size(), 1);
        QVERIFY(m_prompts.calls.isEmpty());
    }

    void aCopyStartedPastTheBoxLeavesTheHandOverToTheFirst() {
        fixture::FreshStoreFolder folder;
        QLockFile other(app::SingleInstance::defaultLockPath());
        QVERIFY(other.tryLock(0));
        m_prompts.answers = {windows::Prompts::Ignore};
        Run run;
        QVERIFY(run.program.startUp());
        // The server is set up once the first window is on screen. Checking before that moment
        // would find none in a sole copy either, and the test would prove nothing.
        QTRY_VERIFY(run.program.isPastFirstFrame());
        QVERIFY(!run.program.handOverServer());
    }

    void aStartWithACommandHandsItToTheRunningProgram() {
        // Both real: the second start exits at once, with no box, and the first goes on.
        fixture::FreshStoreFolder folder;
        QTemporaryDir config;
        QProcess first;
        QVERIFY(startListening(first, config));
        for (const char* option : {"--palette", "--pick"}) {
            QProcess second;
            startWithCommand(second, config, option);
            QVERIFY(second.waitForFinished(20000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(second.readAllStandardError(), QByteArray());
        }
        // The first copy has taken two commands and must still be running; it ends here because it
        // is told to.
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(20000));
        // Removed at the end, so the next start does not wait on it.
        QVERIFY(!QFileInfo::exists(app::HandOverServer::defaultPath()));
    }

    // A stopped process keeps its lock and its socket file but answers nothing, so the second
    // start has to give up by itself, exit with 1 and name the process that did not reply.
    void aStartGivesUpOnAStoppedCopyAndSaysWhatToDo() {
        fixture::FreshStoreFolder folder;
        QTemporaryDir config;
        QProcess first;
        QVERIFY(startListening(first, config));
        const auto pid = pid_t(first.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QProcess second;
        startWithCommand(second, config, "--pick");
        // A start still running went on as a program of its own, and a first copy gone by
        // now never listened for long: what each said tells why.
        const bool ended = second.waitForFinished(20000);
        // The first copy is let go on before anything is judged, so a failing check does not leave
        // it stopped. The call's result also tells whether the process still exists.
        const bool firstThere = ::kill(pid, SIGCONT) == 0;
        if (!ended || !firstThere)
            QFAIL(qPrintable(
                QStringLiteral("%1%2\nthe first copy said: %3\nthe second start said: %4")
                    .arg(firstThere ? "" : "the first copy was gone when let go on. ",
                         ended ? "" : "the second start did not end.",
                         QString::fromLocal8Bit(first.readAllStandardOutput() +
                                                first.readAllStandardError()),
                         QString::fromLocal8Bit(second.readAllStandardOutput() +
                                                second.readAllStandardError()))));
        QCOMPARE(second.exitCode(), 1);
        // The expected text is built by the program's own function from the command and the
        // process id, so it follows changes in the wording.
        QCOMPARE(QString::fromLocal8Bit(second.readAllStandardError()),
                 app::noAnswerText(app::Command::Pick, pid));
        // Going again, the copy takes the next start's command as before.
        QProcess third;
        startWithCommand(third, config, "--palette");
        QVERIFY(third.waitForFinished(20000));
        QCOMPARE(third.exitCode(), 0);
        first.terminate();
        QVERIFY(first.waitForFinished(20000));
    }

  private:
    // The first copy, real, once it listens for the starts that follow.
    static bool startListening(QProcess& first, const QTemporaryDir& config) {
        startProgram(first, config);
        // Waits for the socket's path to appear, up to 20 seconds, and returns false if the
        // program did not start or the path did not come. Callers must check the result, because a
        // start made too early would find no one listening.
        return first.waitForStarted() &&
               QTest::qWaitFor([] { return QFileInfo::exists(app::HandOverServer::defaultPath()); },
                               20000);
    }
    static void startWithCommand(QProcess& process, const QTemporaryDir& config,
                                 const char* option) {
        // Uses the same config folder as the first copy and passes a single option. It returns
        // without waiting, and the caller decides how long the start may take.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(PICORAN_EXE, {option});
    }

    // Lives as long as the test object, so the folder named in XDG_RUNTIME_DIR exists for the
    // whole series of tests and is removed afterwards.
    QTemporaryDir m_runtime;
    fixture::ScriptedPrompts m_prompts;
};

FIXTURE_TEST_MAIN(TestProgram)
#include "tst_program.moc"
