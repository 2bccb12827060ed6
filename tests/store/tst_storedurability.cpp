// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

using store::Area;

namespace {

// Runs a separate writer program on a temporary folder, gets in its way with a full tmpfs, a size
// limit or a kill, and judges the store file it leaves behind. initTestCase() first records the
// bytes of an undisturbed "old" and an undisturbed "new" store, the two contents that later cases
// compare with. Each case then lets the writer store "old" freely and "new" under the disturbance,
// and hands the resulting Run to checkOutcome().
struct Run {
    bool killed = false;
    int exitCode = -1;
    QString output;
};

// The writer runs in a process of its own: a limit or a kill must not hit the test.
Run runWriter(const QString& folder, const QString& marker, const QStringList& extra = {}) {
    QProcess writer;
    writer.start(QStringLiteral(STOREWRITER), QStringList{folder, marker} + extra);
    Run run;
    // A writer that cannot start or takes longer than 30 seconds gives the default Run: not
    // killed, exit code -1, no output. That matches neither a success (0) nor a reported failure
    // (1).
    if (!writer.waitForFinished(30000)) return run;
    // On Unix, CrashExit means that a signal ended the process. The exit code then says nothing,
    // which is why checkOutcome() looks at killed first.
    run.killed = writer.exitStatus() == QProcess::CrashExit;
    run.exitCode = writer.exitCode();
    run.output = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
    return run;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // The marker keeps a missing file apart from an empty one; in checkOutcome() it shows up as a
    // store of 9 bytes that is neither.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList leftovers(const QString& folder) {
    // Hidden files count too, so a temporary file whose name starts with a dot is found. The list
    // comes sorted by name, which the comparisons in the tests rely on.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A small tmpfs of its own, removed again when the row ends.
class SmallDisk {
  public:
    explicit SmallDisk(const QString& where, qint64 bytes) : m_where(QFile::encodeName(where)) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", m_where.constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk() {
        // A lazy unmount succeeds even while something still has a file open there, so the folder
        // underneath can be removed afterwards.
        if (m_mounted) ::umount2(m_where.constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

    /** Fills the disk up to `free` bytes (rounded down to whole pages) left. */
    bool leaveFree(qint64 free) {
        const QByteArray filler = m_where + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray page(4096, 'x');
        qint64 size = 0;
        for (ssize_t n; (n = ::write(fd, page.constData(), page.size())) > 0;) size += n;
        // The loop ends when write() fails, and errno is read before another call can change it.
        // With 245760 bytes written and 8192 wanted, the filler is cut to 237568. With 1024
        // wanted, the cut falls inside the last page, which stays in use, so no whole page comes
        // free.
        const bool ok = errno == ENOSPC && ::ftruncate(fd, std::max<qint64>(0, size - free)) == 0;
        ::close(fd);
        return ok;
    }
    qint64 freeBytes() const {
        struct statvfs info = {};
        // The block count is widened before the multiplication, so the product is computed in 64
        // bits.
        return ::statvfs(m_where.constData(), &info) == 0 ? qint64(info.f_bavail) * info.f_frsize
                                                          : -1;
    }

  private:
    QByteArray m_where;
    bool m_mounted = false;
    QString m_error;
};

}  // namespace

// Whatever stops a write of the store, the file afterwards is its complete old content or
// its complete new content, and a write that did not happen says so.
class TestStoreDurability final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void fullDisk_data();
    void fullDisk();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void killedDuringTheWrite_data();
    void killedDuringTheWrite();

  private:
    void checkOutcome(const QString& folder, const Run& run, bool expectNew);

    QByteArray m_old;
    QByteArray m_new;
};

void TestStoreDurability::initTestCase() {
    QTemporaryDir scratch;
    QVERIFY(runWriter(scratch.path(), "old").output == "ok");
    m_old = fileBytes(scratch.filePath("BKHpicoran.conf"));
    // Written over the old store in the same folder, so the recorded "new" bytes come from a
    // replacement, as in the cases below.
    QVERIFY(runWriter(scratch.path(), "new").output == "ok");
    m_new = fileBytes(scratch.filePath("BKHpicoran.conf"));
    // Were the two equal, checkOutcome() could not tell a write that happened from one that did
    // not.
    QVERIFY(m_old != m_new);
    // More than two pages, so that the rows below are all smaller than the store.
    QVERIFY2(m_new.size() > 8192, qPrintable(QString::number(m_new.size())));
}

// A failed check here returns from this function alone; the calling test is marked as failed but
// goes on with its own checks.
void TestStoreDurability::checkOutcome(const QString& folder, const Run& run, bool expectNew) {
    const QString path = folder + "/BKHpicoran.conf";
    const QByteArray bytes = fileBytes(path);
    QVERIFY2(bytes == m_old || bytes == m_new,
             qPrintable(QStringLiteral("a store of %1 bytes that is neither").arg(bytes.size())));
    QCOMPARE(bytes == m_new, expectNew);
    // What the next start reads: every face, none cut.
    store::SettingsStore reread(folder);
    QVERIFY(reread.keptAside().isEmpty());
    // The face holds the word given to the writer and ends in its own index, so for "new" the text
    // expected is "ヽ(・∀・)ノ（＾new＾）15-7".
    QCOMPARE(reread.read(Area::Picoran, store::keys::kKao, "15/7", {}),
             QStringLiteral("ヽ(・∀・)ノ（＾%1＾）15-7").arg(expectNew ? "new" : "old"));
    if (!run.killed) {
        QCOMPARE(run.exitCode, expectNew ? 0 : 1);
        if (!expectNew) QVERIFY2(run.output.startsWith("failed\t" + path), qPrintable(run.output));
    }
}

void TestStoreDurability::fullDisk_data() {
    QTest::addColumn<int>("freeKb");
    QTest::addColumn<bool>("written");
    // In pages of 4096 bytes the rows leave 0, 0, 1, 2 and 16 whole pages. A new store of more
    // than 8192 bytes needs at least three beside the old one, so the last row alone has room.
    QTest::newRow("0 KB free") << 0 << false;
    QTest::newRow("1 KB free") << 1 << false;
    QTest::newRow("4 KB free") << 4 << false;
    QTest::newRow("8 KB free") << 8 << false;
    QTest::newRow("64 KB free") << 64 << true;
}

void TestStoreDurability::fullDisk() {
    QFETCH(int, freeKb);
    QFETCH(bool, written);
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first: the tmpfs is unmounted before QTemporaryDir
    // removes its mount point.
    SmallDisk disk(dir.path(), 256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable("a small tmpfs cannot be mounted here (it needs root): " + disk.error()));
    QCOMPARE(runWriter(dir.path(), "old").output, "ok");
    QVERIFY(disk.leaveFree(freeKb * 1024));
    QVERIFY(disk.freeBytes() <= freeKb * 1024);

    const Run run = runWriter(dir.path(), "new");
    QVERIFY(!run.killed);
    checkOutcome(dir.path(), run, written);
    if (!written)
        QVERIFY2(run.output.endsWith("ディスクの空きが足りません。"), qPrintable(run.output));
    // The filler is the test's own; a third name would be a temporary file the failed write left
    // behind.
    QCOMPARE(leftovers(dir.path()), (QStringList{"BKHpicoran.conf", "filler"}));
}

void TestStoreDurability::fileSizeLimit_data() {
    QTest::addColumn<int>("overStore");  // the limit minus the new store's size
    QTest::addColumn<bool>("written");
    // With a new store of 10000 bytes, the four rows give limits of 5904, 9999, 10000 and 14096
    // bytes. The middle two pin the boundary: a limit equal to the size still lets the write
    // through.
    QTest::newRow("one page below") << -4096 << false;
    QTest::newRow("one byte below") << -1 << false;
    QTest::newRow("at the store's size") << 0 << true;
    QTest::newRow("above") << 4096 << true;
}

void TestStoreDurability::fileSizeLimit() {
    QFETCH(int, overStore);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QCOMPARE(runWriter(dir.path(), "old").output, "ok");
    const Run run =
        runWriter(dir.path(), "new", {"limit", QString::number(m_new.size() + overStore)});
    // The limited writer has to end by itself, with its message, and not by a signal.
    QVERIFY(!run.killed);
    checkOutcome(dir.path(), run, written);
    if (!written)
        QVERIFY2(run.output.endsWith("ファイルの大きさの上限を超えます。"), qPrintable(run.output));
    QCOMPARE(leftovers(dir.path()), QStringList{"BKHpicoran.conf"});
}

void TestStoreDurability::killedDuringTheWrite_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("written");
    QTest::newRow("temporary file made, still empty") << "created" << false;
    QTest::newRow("temporary file half written") << "partial" << false;
    QTest::newRow("temporary file complete, not renamed") << "complete" << false;
    // A kill does not lose what the kernel already holds, so the next process sees the rename even
    // though the folder was not flushed.
    QTest::newRow("renamed, folder not yet flushed") << "renamed" << true;
}

void TestStoreDurability::killedDuringTheWrite() {
    QFETCH(QString, step);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QCOMPARE(runWriter(dir.path(), "old").output, "ok");
    const Run run = runWriter(dir.path(), "new", {"kill", step});
    // Shows that the writer really died at the step; one that ran through would test nothing. The
    // leftovers are not compared here, since a killed process cannot clear up its temporary file.
    QVERIFY(run.killed);
    checkOutcome(dir.path(), run, written);
}

QTEST_GUILESS_MAIN(TestStoreDurability)
#include "tst_storedurability.moc"
