// SPDX-License-Identifier: MIT
// Whether our addon costs fcitx5 anything in its key handling: 1,000 keys typed into a field
// of fcitx5's D-Bus frontend, each after the reply to the one before, with fcitx5 running
// without the addon and with it, in turns.
//   bench_fcitx5_keys ADDON_CONF [ROUNDS]; run under a private session bus (dbus-run-session).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "latencysupport.h"
#include "system/fcitxclient.h"

namespace {

constexpr int kKeys = 1000;

// Microseconds per key for one round of kKeys keys, or a negative number when it failed.
double perKey(const QString& addonConf) {
    testing::FcitxServer server;
    if (!addonConf.isEmpty()) server.addAddon(addonConf);
    QString error;
    testing::FcitxClient field;
    if (!server.start(&error) || !field.create(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return -1;
    }
    // Letters only: no key of the quick phrase or any other addon's.
    const QString letters = QStringLiteral("abcdefghij");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kKeys / letters.size(); ++i)
        if (!field.type(letters)) return -1;
    return double(clock.nsecsElapsed()) / 1e3 / kKeys;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ADDON_CONF [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString conf = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    std::vector<double> without, with;
    for (int i = 0; i < rounds; ++i) {
        const double a = perKey(QString());
        const double b = perKey(conf);
        if (a < 0 || b < 0) return 1;
        without.push_back(a);
        with.push_back(b);
    }
    std::printf("%d keys typed through fcitx5's D-Bus frontend, %d rounds each, in turns\n", kKeys,
                rounds);
    std::printf("without the addon  median %6.1f us per key  p10 %6.1f  p90 %6.1f\n",
                bench::percentile(without, 0.5), bench::percentile(without, 0.1),
                bench::percentile(without, 0.9));
    std::printf("with the addon     median %6.1f us per key  p10 %6.1f  p90 %6.1f\n",
                bench::percentile(with, 0.5), bench::percentile(with, 0.1),
                bench::percentile(with, 0.9));
    return 0;
}
