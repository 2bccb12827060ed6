// SPDX-License-Identifier: MIT
// File dialog benchmark: makes a folder of 100,000 face files and prints the longest stall of
// the event loop while the dialog opens on it, navigates away and back, and files are
// clicked, and how long a click on a file takes. Run with QT_QPA_PLATFORM=offscreen
// (`cmake --build BUILD --target run_filedialog_benchmark`).
//   bench_filedialog [FILES]
#include "windows/dialogs/filedialog.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/files/facefile.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/userfaces.h"

namespace {

// The longest time the event loop went without running a 1 ms timer.
class StallMeter final : public QObject {
  public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.restart();
        });
        m_timer.start();
        m_since.start();
    }
    void reset() {
        QApplication::processEvents();
        m_longest = 0;
        m_since.restart();
    }
    double longest() const { return m_longest; }

  private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// Runs the event loop until done() holds, then a little longer.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 20) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir config;
    store::SettingsStore store(config.path());
    const store::UserFaces userFaces(store);
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    std::array<kao::Kao, kao::kSlots> fileKao;
    bool fullPreview = true;

    // The folder: a few real face files and hard links to them, so making it takes a second.
    QTemporaryDir root;
    QDir top(root.path());
    top.mkdir(QStringLiteral("big"));
    top.mkdir(QStringLiteral("other"));
    const QDir big(top.filePath(QStringLiteral("big")));
    store::FaceFileData data;
    data.author = QStringLiteral("bench");
    data.version = kao::appTitle();
    for (int k = 0; k < kao::kSlots; ++k) data.faces[k][2] = QString::number(k);
    const QString first = big.filePath(QStringLiteral("f000000.pcr"));
    if (!store::writeFaceFile(first, data)) return 1;
    QByteArray source;
    for (int i = 1; i < count; ++i) {
        const QString name = QStringLiteral("f%1.pcr").arg(i, 6, 10, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(big.filePath(name));
        // A real copy now and then: file systems limit the links to one file.
        const bool linked = i % 50000 != 1 && ::link(source.constData(), path.constData()) == 0;
        if (!linked && !QFile::copy(first, big.filePath(name))) {
            std::fprintf(stderr, "bench_filedialog: cannot make %s\n", qPrintable(name));
            return 1;
        }
        if (!linked) source = path;
    }

    // In the program the dialog opens in a running application: fonts, style and the first
    // window are set up already. A dialog on a small folder first pays for them here too.
    {
        store.write(store::Area::Picoran, store::keys::kFormFile, store::keys::kPath,
                    top.filePath(QStringLiteral("other")));
        windows::FileDialog warmUp(editor, kaoSlots, store, userFaces, fileKao, fullPreview);
        warmUp.show();
        pumpUntil([] { return true; });
    }
    store.write(store::Area::Picoran, store::keys::kFormFile, store::keys::kPath, big.path());

    StallMeter meter;
    std::printf("folder of %d face files\n", count);

    meter.reset();
    windows::FileDialog dialog(editor, kaoSlots, store, userFaces, fileKao, fullPreview);
    dialog.show();
    auto* files = dialog.findChild<QListWidget*>(QStringLiteral("filPcr"));
    if (!pumpUntil([&] { return files->count() == count; })) return 1;
    const double opening = meter.longest();

    meter.reset();
    dialog.setDirectory(top.filePath(QStringLiteral("other")));
    pumpUntil([&] { return files->count() == 0; });
    dialog.setDirectory(big.path());
    pumpUntil([&] { return files->count() == count; });
    // Away again while the big folder is still being listed, and back.
    dialog.setDirectory(top.filePath(QStringLiteral("other")));
    pumpUntil([&] { return files->count() == 0; });
    dialog.setDirectory(big.path());
    pumpUntil([&] { return files->count() == count; });
    const double navigating = meter.longest();

    meter.reset();
    std::vector<double> clicks;
    // The first click also pays for what any first preview does (the labels' glyphs).
    for (int i = 0; i <= 20; ++i) {
        QListWidgetItem* item = files->item(int(qint64(count - 1) * i / 20));
        files->scrollToItem(item);
        QApplication::processEvents();
        QElapsedTimer click;
        click.start();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(item).center());
        clicks.push_back(click.nsecsElapsed() / 1e6);
        pumpUntil([] { return true; });
    }
    const double selecting = meter.longest();
    if (dialog.windowTitle() != files->currentItem()->text() + QStringLiteral("   by bench")) {
        std::fprintf(stderr, "bench_filedialog: the clicks did not read the files\n");
        return 1;
    }

    std::printf(
        "longest event-loop stall: opening %.1f ms, navigating %.1f ms, selecting %.1f ms"
        " (goal <= 50 ms)\n",
        opening, navigating, selecting);
    const std::vector<double> warm(clicks.begin() + 1, clicks.end());
    std::printf(
        "click on a file: first %.2f ms; then median %.2f ms, longest %.2f ms of %zu (goal <= 5 "
        "ms)\n",
        clicks.front(), median(warm), *std::max_element(warm.begin(), warm.end()), warm.size());
    return 0;
}
