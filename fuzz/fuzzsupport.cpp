// SPDX-License-Identifier: MIT
#include "fuzzsupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

QString scratchDir() {
    static QTemporaryDir dir;
    if (!dir.isValid()) fail("no scratch folder");
    return dir.path();
}

void writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        fail("cannot write the input to the scratch folder");
}

void markChanged(const QString& path) {
    static qint64 seconds = 0;
    QFile file(path);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1000000000 + ++seconds, QTimeZone::utc());
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(when, QFileDevice::FileModificationTime))
        fail("cannot set the modification time in the scratch folder");
}

void silenceQt() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
