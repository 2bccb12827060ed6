// SPDX-License-Identifier: MIT
// Writes a store the way the program does, in a process of its own so that a test can put a
// file-size limit on it or kill it at a step of the write:
//   storewriter FOLDER MARKER [limit BYTES | kill STEP]
// STEP is created, partial, complete or renamed. Prints "ok", or "failed" with the file and
// the reason, and exits 0 or 1.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "store/files/durablewrite.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

namespace {

store::WriteStep g_killAt;

void killAtStep(store::WriteStep step) {
    if (step == g_killAt) std::raise(SIGKILL);
}

bool parseStep(const char* name, store::WriteStep* step) {
    using store::WriteStep;
    const std::pair<const char*, WriteStep> steps[] = {{"created", WriteStep::TempCreated},
                                                       {"partial", WriteStep::TempPartial},
                                                       {"complete", WriteStep::TempComplete},
                                                       {"renamed", WriteStep::Renamed}};
    for (const auto& [text, value] : steps)
        if (std::strcmp(name, text) == 0) return (*step = value), true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 5) return 2;
    const QString marker = QString::fromLocal8Bit(argv[2]);
    store::SettingsStore settings(QString::fromLocal8Bit(argv[1]));
    namespace keys = store::keys;
    // Sixteen faces and every list entry, as a user with faces of their own has them.
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 8; ++c)
            settings.write(store::Area::Picoran, QLatin1String(keys::kKao), keys::indexKey(k, c),
                           QStringLiteral("ヽ(・∀・)ノ（＾%1＾）%2-%3").arg(marker).arg(k).arg(c));
    for (int c = 0; c < 8; ++c)
        for (int e = 0; e < 16; ++e)
            settings.write(store::Area::Picoran, QLatin1String(keys::kCboBuhin),
                           keys::indexKey(c, e),
                           QStringLiteral("%1 の部品 %2 ♪").arg(marker).arg(e));
    settings.write(store::Area::Picoran, QLatin1String(keys::kUser), QLatin1String(keys::kInitDate),
                   QStringLiteral("2026-12-20T06:24:56"));

    if (argc == 5 && std::strcmp(argv[3], "limit") == 0) {
        // As the program runs: a write past the limit fails instead of killing it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(std::strtoull(argv[4], nullptr, 10));
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    } else if (argc == 5 && std::strcmp(argv[3], "kill") == 0) {
        if (!parseStep(argv[4], &g_killAt)) return 2;
        store::setWriteStepObserver(killAtStep);
    } else if (argc == 5) {
        return 2;
    }

    QString failed;
    if (settings.sync(&failed)) {
        std::puts("ok");
        return 0;
    }
    std::printf("failed\t%s\t%s\n", qPrintable(failed), qPrintable(settings.syncError()));
    return 1;
}
