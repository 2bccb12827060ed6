// SPDX-License-Identifier: MIT
// Resident memory per confirmation box: shows the program's own OK/Cancel box (answered OK
// as soon as it is up) many times, alone or as part of a whole bulk load through the file
// dialog, and prints the resident set after a warm-up and after each batch.
//   box_memory [box|bulk|program] [COUNT [WARMUP]]      COUNT 500, WARMUP 50 by default
// box: the box alone; bulk: file dialog, preview, box, bulk load; program: the same bulk
// load in the whole program, main window shown, its face buttons and palette refreshed.
// Runs on whatever platform Qt is given (xcb under run-box-memory.sh, or offscreen).
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/program.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/files/facefile.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "windows/dialogs/dialogs.h"
#include "windows/dialogs/filedialog.h"
#include "windows/kit/prompts.h"

namespace {

long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Answers the next modal box with OK once it is shown.
void answerOkWhenShown() {
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerOkWhenShown();
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::AcceptRole) b->click();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("box");
    const int count = argc > 2 ? std::atoi(argv[2]) : 500;
    const int warmUp = argc > 3 ? std::atoi(argv[3]) : 50;
    QTemporaryDir config, files;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    app::Program program;
    if (mode == QLatin1String("program") && !program.startUp()) return 1;
    store::SettingsStore& settings = program.store();
    windows::Dialogs& dialogs = program.dialogs();
    store::FaceFileData data;
    for (int k = 0; k < kao::kSlots; ++k)
        data.faces[k] = {"", "(", QString::number(k), "_", QString::number(k), "", ")", ""};
    data.version = kao::appTitle();
    if (!store::writeFaceFile(files.filePath(QStringLiteral("set.pcr")), data)) return 1;
    settings.write(store::Area::Picoran, QLatin1String(store::keys::kFormFile),
                   QLatin1String(store::keys::kPath), files.path());

    auto once = [&] {
        answerOkWhenShown();
        if (mode != QLatin1String("box")) {
            dialogs.showFile(windows::FileCommand::Open);
            windows::FileDialog* dialog = dialogs.fileDialog();
            dialog->findChild<QListWidget*>(QStringLiteral("filPcr"))->setCurrentRow(0);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdAll"))->click();
        } else {
            windows::prompts().message(
                nullptr,
                QStringLiteral("いまプレビューされているデータを、ボタンに上書きしますか？"),
                windows::Prompts::kOkCancelQuestion, kao::appTitle());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    // Caches, fonts and the first native windows settle first.
    for (int i = 0; i < warmUp; ++i) once();
    const long start = residentKb();
    std::printf("%s on %s: after %d to warm up %ld KB\n", qPrintable(mode),
                qPrintable(QGuiApplication::platformName()), warmUp, start);
    long previous = start;
    for (int batch = 1; batch <= 4; ++batch) {
        for (int i = 0; i < count; ++i) once();
        const long now = residentKb();
        std::printf("after %5d more: %ld KB (%+.2f KB each)\n", count, now,
                    double(now - previous) / count);
        previous = now;
    }
    std::printf("overall: %+.2f KB per box\n", double(previous - start) / (4.0 * count));
    return 0;
}
