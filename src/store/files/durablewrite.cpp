// SPDX-License-Identifier: MIT
#include "store/files/durablewrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "store/files/filename.h"

namespace store {

namespace {

void (*g_observer)(WriteStep) = nullptr;

void reach(WriteStep step) {
    if (g_observer) g_observer(step);
}

// Small pieces, so that a write cut short shows as the error it is and a test can stop the
// program between two of them.
constexpr qsizetype kChunk = 4096;

int writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype want = std::min(kChunk, bytes.size() - done);
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(want));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress without an error: the disk is full.
        if (n == 0) return ENOSPC;
        done += n;
        if (done < bytes.size()) reach(WriteStep::TempPartial);
    }
    return 0;
}

// A file system that cannot flush this kind of file says EINVAL; there is nothing to wait for.
int flush(int fd) {
    if (::fsync(fd) == 0 || errno == EINVAL) return 0;
    return errno;
}

bool fitsFileSizeLimit(qsizetype size) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           rlim_t(size) <= limit.rlim_cur;
}

}  // namespace

void setWriteStepObserver(void (*observer)(WriteStep step)) {
    g_observer = observer;
}

WriteResult replaceFileDurably(const QString& path, QByteArrayView bytes) {
    const QByteArray target = encodeFileName(path);
    const QFileInfo info(path);
    const QByteArray folder = encodeFileName(info.absolutePath());

    struct stat old = {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return {S_ISDIR(old.st_mode) ? EISDIR : EINVAL};
    // A write past the limit would be cut short; do not even start it.
    if (!fitsFileSizeLimit(bytes.size())) return {EFBIG};

    QByteArray temp = folder + "/." + encodeFileName(info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return {errno};
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return WriteResult{error};
    };
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
    reach(WriteStep::TempCreated);
    if (const int error = writeAll(fd, bytes)) return fail(error);
    if (const int error = flush(fd)) return fail(error);
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(temp.constData());
        return {error};
    }
    reach(WriteStep::TempComplete);
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return {error};
    }
    reach(WriteStep::Renamed);
    // The rename itself reaches the disk only with the folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {errno};
    const int error = flush(dir);
    ::close(dir);
    if (error) return {error};
    reach(WriteStep::Done);
    return {};
}

QString writeErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("ディスクの空きが足りません。");
        case EFBIG:
            return QStringLiteral("ファイルの大きさの上限を超えます。");
        case EACCES:
        case EPERM:
            return QStringLiteral("書き込みが許可されていません。");
        case EROFS:
            return QStringLiteral("読み取り専用の場所です。");
        case EISDIR:
            return QStringLiteral("同じ名前のフォルダーがあります。");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("保存先のフォルダーがありません。");
        case EIO:
            return QStringLiteral("ディスクの読み書きに失敗しました。");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

}  // namespace store
