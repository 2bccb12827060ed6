// Measures how the file dialog's lists keep up with large folders: showing a folder of
// many face files (and other files), listing it again unchanged, and reading a file's
// header from the list. Prints milliseconds; run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/facefile.h"
#include "store/settingsstore.h"
#include "windows/filedialog.h"

namespace {

// Needs at least one sample. Sorts its own copy and takes the middle: 9, 3, 4, 30, 5 gives 5, so
// one slow run hardly matters. For an even count it is the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs f several times in a row without resetting anything between, so f must leave a state in
// which it can run again. Nanoseconds divided by 1e6 give milliseconds.
template <typename F>
double timeMs(F&& f, int runs = 5) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        samples.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(samples);
}

// Writes one real face file and copies it for the others, so all have the same content under
// different names; number 42 becomes f00042.pcr. The first file is written even when faceFiles is
// 0.
void fill(const QString& dir, int faceFiles, int otherFiles, int subdirs) {
    QDir d(dir);
    store::FaceFileData data;
    data.author = QStringLiteral("bench");
    data.version = kao::appTitle();
    const QString first = d.filePath(QStringLiteral("f00000.pcr"));
    store::writeFaceFile(first, data);
    for (int i = 1; i < faceFiles; ++i)
        QFile::copy(first, d.filePath(QStringLiteral("f%1.pcr").arg(i, 5, 10, QLatin1Char('0'))));
    for (int i = 0; i < otherFiles; ++i) {
        QFile f(d.filePath(QStringLiteral("o%1.txt").arg(i)));
        f.open(QIODevice::WriteOnly);
    }
    for (int i = 0; i < subdirs; ++i) d.mkdir(QStringLiteral("d%1").arg(i));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir config;
    // Must come before the store is made, since setPath() has no effect on QSettings objects that
    // already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    store::SettingsStore store;
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    std::array<kao::Kao, kao::kSlots> fileKao;
    bool fullPreview = false;

    std::printf("%8s %8s %8s | %10s %10s %10s\n", "pcr", "other", "dirs", "show ms", "relist ms",
                "header ms");
    for (auto [faces, others, dirs] :
         {std::tuple{100, 100, 10}, std::tuple{1000, 1000, 100}, std::tuple{10000, 10000, 1000},
          std::tuple{50000, 10000, 5000}}) {
        QTemporaryDir big;
        fill(big.path(), faces, others, dirs);
        windows::FileDialog dialog(editor, kaoSlots, store, fileKao, fullPreview);
        dialog.show();
        const QString home = QDir::homePath();
        // Each sample goes to the home folder and back, so that the big folder is entered anew;
        // the time for the home folder is therefore included.
        const double show = timeMs([&] {
            dialog.setDirectory(home);
            dialog.setDirectory(big.path());
            QApplication::processEvents();
        });
        const double relist = timeMs([&] { dialog.refreshFiles(); });
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("filPcr"));
        // Moves to another row on each run, as setting the current row again would change nothing.
        // Starting from no selection (-1) gives row 0, and the remainder keeps it within the first
        // 50 rows.
        const double header = timeMs([&] { list->setCurrentRow((list->currentRow() + 1) % 50); });
        std::printf("%8d %8d %8d | %10.1f %10.1f %10.2f\n", faces, others, dirs, show, relist,
                    header);
    }
    return 0;
}
