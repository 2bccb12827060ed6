// SPDX-License-Identifier: MIT
// How well the search finds what people mean: each query of a held-out set run through
// `picoran --search` as a user runs it (a store of its own, no display), its first three
// faces checked against what a fitting face carries, and the time each run took.
//   bench_searchquality QUERIES.tsv
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "kao/facelibrary.h"
#include "kao/kana.h"
#include "store/files/datafiles.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

using namespace Qt::StringLiterals;

namespace {

struct Query {
    QString text;
    // Any one alternative fits; an alternative is words that must all be on the face.
    QList<QStringList> fitting;
    bool kanji = false;
};

QList<Query> readQueries(const QString& path) {
    QList<Query> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        const QStringList fields = line.split(u'\t');
        Query query{fields.value(0), {}, fields.value(2) == u"kanji"_s};
        for (const QString& alternative : fields.value(1).split(u' ', Qt::SkipEmptyParts))
            query.fitting << alternative.split(u'+').replaceInStrings(u"_"_s, u" "_s);
        out << query;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<Query> queries = readQueries(app.arguments().value(1));
    const QString program = QStringLiteral(PICORAN_EXE);
    if (queries.isEmpty()) {
        out << "usage: bench_searchquality QUERIES.tsv\n";
        return 2;
    }
    // What each library face carries: its readings, tags and its category's words.
    const kao::FaceLibrary library = store::loadFaceLibrary();
    QHash<QString, QSet<QString>> carries;
    for (int i = 0; i < library.size(); ++i) {
        const kao::LibraryFace face = library.at(i);
        QSet<QString>& words = carries[face.face];
        for (const QString& w : face.readings) words.insert(w);
        for (const QString& w : face.tags) words.insert(kao::foldForSearch(w));
        for (const QString& w : library.categories().at(face.category).split(u'・'))
            words.insert(w);
    }
    const auto fits = [&](const Query& query, const QString& face) {
        const QSet<QString> words = carries.value(face);
        return std::any_of(
            query.fitting.cbegin(), query.fitting.cend(), [&](const QStringList& all) {
                return std::all_of(all.cbegin(), all.cend(),
                                   [&](const QString& w) { return words.contains(w); });
            });
    };

    // A user who has run the program before, with nothing of their own: the library alone.
    QTemporaryDir config;
    {
        store::SettingsStore store(config.path());
        store.writeDate(store::Area::Picoran, QLatin1String(store::keys::kUser),
                        QLatin1String(store::keys::kInitDate), QDateTime::currentDateTime());
        store.sync();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));

    int fitting = 0, none = 0, kanji = 0, kanjiFitting = 0;
    QList<double> times;
    QElapsedTimer timer;
    for (const Query& query : queries) {
        QProcess run;
        run.setProcessEnvironment(env);
        timer.start();
        run.start(program, {u"--search"_s, u"--limit"_s, u"3"_s, query.text});
        run.waitForFinished(10000);
        times << timer.nsecsElapsed() / 1e6;
        const QStringList faces =
            QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const bool good = std::any_of(faces.cbegin(), faces.cend(),
                                      [&](const QString& f) { return fits(query, f); });
        fitting += good;
        none += faces.isEmpty();
        kanji += query.kanji;
        kanjiFitting += query.kanji && good;
        out << (faces.isEmpty() ? "none "
                : good          ? "fits "
                                : "miss ")
            << query.text << "\t" << faces.join(u"  "_s) << "\n";
    }
    std::sort(times.begin(), times.end());
    out << "\nqueries " << queries.size() << ": a fitting face in the first three " << fitting
        << ", nothing found " << none << "; kanji queries " << kanji << ", fitting " << kanjiFitting
        << "\npicoran --search, start to end: median " << times.at(times.size() / 2)
        << " ms, slowest " << times.last() << " ms\n";
    return 0;
}
