// SPDX-License-Identifier: MIT
// The face library and its search, measured: load on first use of the picker, and the
// search run at each keystroke over the shipped library and over a generated one of
// 10,000 faces.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "kao/faceindex.h"
#include "kao/facelibrary.h"
#include "kao/searchlexicon.h"
#include "store/files/datafiles.h"

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(qMin(values.size() - 1, qsizetype(values.size() * p)));
}

// Readings of two to five kana and English-looking tags, like the shipped ones.
kao::FaceLibrary generatedLibrary(int faces) {
    static const char16_t kana[] =
        u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ"
        u"ん";
    static const char* const tags[] = {"smile", "cry",   "angry", "surprise", "sweat", "love",
                                       "hello", "sorry", "sleep", "eat",      "cat",   "dog",
                                       "bear",  "dance", "wave",  "think",    "run",   "happy"};
    static const QStringList eyes{"^", "・", "´", "ﾟ", "≧", ";", "T", "-", "◕", "•"};
    static const QStringList mouths{"▽", "ω", "∀", "Д", "_", "o", "ー", "ᴥ", "皿", "ε"};
    QRandomGenerator random(22);
    QByteArray text = "[generated]\n";
    for (int i = 0; i < faces; ++i) {
        const QString eye = eyes.at(random.bounded(eyes.size()));
        QString face = u'(' + eye + mouths.at(random.bounded(mouths.size())) + eye + u')' +
                       QString::number(i, 36);
        QStringList readings;
        for (int r = 0, n = 1 + random.bounded(4); r < n; ++r) {
            QString word;
            for (int k = 0, len = 2 + random.bounded(4); k < len; ++k)
                word += QChar(kana[random.bounded(int(std::size(kana)) - 1)]);
            readings << word;
        }
        QStringList words;
        for (int t = 0, n = 1 + random.bounded(3); t < n; ++t)
            words << QString::fromLatin1(tags[random.bounded(int(std::size(tags)))]);
        text += (face + u'\t' + readings.join(u' ') + u'\t' + words.join(u' ') + u'\n').toUtf8();
    }
    return kao::FaceLibrary::parse(text);
}

// Times one search per keystroke of each query, as typed letter by letter, and one for each
// of the whole ones (kanji, which an input method commits at once).
QList<double> keystrokeTimes(const kao::FaceIndex& index, const QStringList& queries,
                             const QStringList& whole, const kao::FaceUses& uses, int rounds) {
    QList<double> times;
    QElapsedTimer timer;
    const auto time = [&](QStringView query) {
        timer.start();
        const auto hits = index.search(query, uses);
        times << timer.nsecsElapsed() / 1e6;
        return hits.size() >= 0;  // keeps the search from being optimised away
    };
    for (int round = 0; round < rounds; ++round) {
        for (const QString& query : queries)
            for (int len = 1; len <= query.size(); ++len)
                if (!time(QStringView(query).left(len))) return {};
        for (const QString& query : whole)
            if (!time(query)) return {};
    }
    return times;
}

}  // namespace

// Resident set size in kB, from /proc.
long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Bytes the program holds from the heap (glibc), in kB; 0 elsewhere.
long heapInUseKb() {
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
#else
    return 0;
#endif
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    {
        // Memory first, before any other allocation has warmed the heap. Resident size
        // counts code pages and freed heap too; the heap in use is what stays held.
        const long before = residentKb();
        const long heapBefore = heapInUseKb();
        const kao::FaceLibrary library = store::loadFaceLibrary();
        const long loaded = residentKb();
        const long heapLoaded = heapInUseKb();
        kao::FaceIndex index;
        index.addLibrary(library);
        index.squeeze();
        const long indexed = residentKb();
        const long heapIndexed = heapInUseKb();
        const auto hits = index.search(u"warai"_s);
        QTextStream(stdout) << "resident: library +" << loaded - before << " kB, index +"
                            << indexed - loaded << " kB, a search +" << residentKb() - indexed
                            << " kB\n"
                            << "heap in use: library +" << heapLoaded - heapBefore << " kB, index +"
                            << heapIndexed - heapLoaded << " kB, a search's " << hits.size()
                            << " hits +" << heapInUseKb() - heapIndexed << " kB\n";
    }
    QTextStream out(stdout);
    out.setRealNumberPrecision(3);
    out.setRealNumberNotation(QTextStream::FixedNotation);

    QString path;
    QList<double> loads, indexes;
    kao::FaceLibrary library;
    QElapsedTimer timer;
    for (int i = 0; i < 50; ++i) {
        timer.start();
        library = store::loadFaceLibrary(&path);
        loads << timer.nsecsElapsed() / 1e6;
        timer.start();
        kao::FaceIndex index;
        index.addLibrary(library);
        indexes << timer.nsecsElapsed() / 1e6;
    }
    if (library.isEmpty()) {
        out << "no face library found\n";
        return 1;
    }
    out << "library: " << path << "\n"
        << "  faces " << library.size() << " in " << library.categories().size() << " categories\n";
    QList<int> counts(library.categories().size(), 0);
    for (int i = 0; i < library.size(); ++i) ++counts[library.category(i)];
    for (int i = 0; i < counts.size(); ++i)
        out << "    " << library.categories().at(i) << " " << counts.at(i) << "\n";
    out << "  load (read + parse) median " << median(loads) << " ms, max "
        << *std::max_element(loads.cbegin(), loads.cend()) << " ms\n"
        << "  index build median " << median(indexes) << " ms\n";

    // As typed, letter by letter: romaji, kana, English, several words, a face's own
    // characters; kanji come whole, as an input method commits them.
    const QStringList queries{
        "warai",     u"わらい"_s, "namida", "nyan",      "shobon",         "smile",
        "cat",       u"ﾈｺ"_s,     "^_^",    "a",         "konnichiwa",     "crying",
        "happy cat", "kitty",     "ok",     "thank you", u"ねこ ねむい"_s, u"おはよー"_s,
        "gomennasai"};
    const QStringList kanji{u"笑顔"_s, u"猫"_s, u"嬉しい"_s, u"お疲れ様"_s, u"泣いてる"_s};
    kao::FaceUses uses;
    const auto lexicon = std::make_shared<const kao::SearchLexicon>(store::loadSearchLexicon());
    out << "search lexicon: " << lexicon->entries().size() << " spellings\n";
    kao::FaceIndex shipped;
    shipped.setLexicon(lexicon);
    shipped.addLibrary(library);
    for (int i = 0; i < 32; ++i) uses.insert(shipped.face(i * 7), kao::FaceUse{32 - i, i});
    const QList<double> shippedTimes = keystrokeTimes(shipped, queries, kanji, uses, 20);
    out << "search per keystroke, shipped library (" << shipped.size() << " faces): median "
        << median(shippedTimes) << " ms, p99 " << percentile(shippedTimes, 0.99) << " ms\n";

    kao::FaceIndex generated;
    generated.setLexicon(lexicon);
    generated.addLibrary(generatedLibrary(10000));
    const QList<double> generatedTimes = keystrokeTimes(generated, queries, kanji, uses, 20);
    out << "search per keystroke, generated library (" << generated.size() << " faces, "
        << generatedTimes.size() << " searches): median " << median(generatedTimes) << " ms, p99 "
        << percentile(generatedTimes, 0.99) << " ms, max "
        << *std::max_element(generatedTimes.cbegin(), generatedTimes.cend()) << " ms\n";
    return 0;
}
