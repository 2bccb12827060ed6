// SPDX-License-Identifier: MIT
#include <QTest>

#include "desktop/paste/titlesearch.h"

using namespace desktop;

Q_DECLARE_METATYPE(std::vector<desktop::ClientTitle>)
Q_DECLARE_METATYPE(std::vector<desktop::ListedToplevel>)
Q_DECLARE_METATYPE(std::vector<desktop::WindowId>)
Q_DECLARE_METATYPE(std::optional<desktop::WindowId>)

namespace {
// Stands for a window of our own. target() passes it in the list of ids to skip, so a row puts it
// wherever our window should be in the stack.
constexpr WindowId kMine = 50;

// A window with only its first title string set. That string is read as UTF-8 whatever the
// encoding field says: the Japanese row matches although the field is Latin1.
ClientTitle net(WindowId id, const char* utf8) {
    return {id, std::string(utf8), std::nullopt, TitleEncoding::Latin1};
}
// A window with only the second title string, the one the encoding field applies to.
ClientTitle latin1(WindowId id, const char* bytes) {
    return {id, std::nullopt, std::string(bytes), TitleEncoding::Latin1};
}
}  // namespace

// Checks two searches for the highest window whose title begins with a given text and which is not
// ours. target() gets windows already in stacking order and knows ours by id. listedTarget() gets
// an unordered list, so the order has to come from the activation numbers, and ours are known by
// app id or title. Both answer with an empty optional when nothing fits.
class TestTitleSearch final : public QObject {
    Q_OBJECT
  private slots:
    void target_data();
    void target();
    void listedTarget_data();
    void listedTarget();
};

void TestTitleSearch::target_data() {
    QTest::addColumn<std::vector<ClientTitle>>("bottomToTop");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<std::optional<WindowId>>("expected");
    const QString avalon = QStringLiteral("c:\\avalon");
    using Found = std::optional<WindowId>;
    using List = std::vector<ClientTitle>;

    QTest::newRow("the one window whose title begins so")
        << List{net(1, "notes"), net(2, "c:\\avalon - memo"), net(3, "xterm")} << avalon
        << Found(2);
    // The list runs from bottom to top, so of the two matches the later one, 2, is the upper.
    QTest::newRow("two match: the upper one in the stack")
        << List{net(1, "c:\\avalon - old"), net(2, "c:\\avalon - new"), net(3, "notes")} << avalon
        << Found(2);
    QTest::newRow("our own window on top is passed over")
        << List{net(1, "c:\\avalon - memo"), net(kMine, "c:\\avalon")} << avalon << Found(1);
    QTest::newRow("only our own window matches: nothing")
        << List{net(1, "notes"), net(kMine, "c:\\avalon")} << avalon << Found();
    QTest::newRow("no window matches")
        << List{net(1, "notes"), net(2, "xterm")} << avalon << Found();
    QTest::newRow("no windows at all") << List{} << avalon << Found();
    // Every title begins with the empty string, so a plain prefix test would choose the top window
    // here; the empty prefix needs a rule of its own.
    QTest::newRow("empty prefix matches nothing, not everything")
        << List{net(1, "notes")} << QString() << Found();
    QTest::newRow("UTF-8 title in Japanese") << List{net(1, "メモ帳 - 日記.txt"), net(2, "notes")}
                                             << QStringLiteral("メモ帳") << Found(1);
    // The byte 0xe9 is é in Latin-1 but not valid UTF-8 by itself, so the title has to be decoded
    // by its encoding before it is compared.
    QTest::newRow("Latin-1 WM_NAME without _NET_WM_NAME")
        << List{latin1(1, "caf\xe9 - menu"), net(2, "notes")} << QStringLiteral("café") << Found(1);
    QTest::newRow("UTF8_STRING WM_NAME")
        << List{{1, std::nullopt, std::string("café - menu"), TitleEncoding::Utf8}}
        << QStringLiteral("café") << Found(1);
    // The second string would match, but it is only a substitute for a missing first one, not
    // another title to try.
    QTest::newRow("_NET_WM_NAME is the title when both are set")
        << List{{1, std::string("notes"), std::string("c:\\avalon"), TitleEncoding::Latin1}}
        << avalon << Found();
    // The prefix is one space and not empty, so that the rule for empty prefixes does not decide
    // this row.
    QTest::newRow("a window without any title matches no prefix")
        << List{{1, std::nullopt, std::nullopt, TitleEncoding::Latin1}} << QStringLiteral(" ")
        << Found();
    QTest::newRow("compared as typed: case counts")
        << List{net(1, "c:\\avalon - memo")} << QStringLiteral("C:\\Avalon") << Found();
    QTest::newRow("compared as typed: a leading space counts")
        << List{net(1, "c:\\avalon - memo")} << QStringLiteral(" c:\\avalon") << Found();
    QTest::newRow("the prefix must be at the beginning")
        << List{net(1, "memo - c:\\avalon")} << avalon << Found();
    QTest::newRow("a title shorter than the prefix") << List{net(1, "c:\\av")} << avalon << Found();
    QTest::newRow("the whole title as prefix") << List{net(1, "c:\\avalon")} << avalon << Found(1);
}

void TestTitleSearch::target() {
    QFETCH(std::vector<ClientTitle>, bottomToTop);
    QFETCH(QString, prefix);
    QFETCH(std::optional<WindowId>, expected);
    QCOMPARE(topmostTitled(bottomToTop, prefix, {99, kMine}), expected);
}

// A compositor lists its windows unstacked; the stack comes from when each became active.
void TestTitleSearch::listedTarget_data() {
    // Each entry gives the id, the title, the app id and a number that is higher the later the
    // window became active; 0 means never.
    QTest::addColumn<std::vector<ListedToplevel>>("listed");
    QTest::addColumn<std::optional<WindowId>>("expected");
    using Found = std::optional<WindowId>;
    using List = std::vector<ListedToplevel>;
    const std::string avalon = "c:\\avalon";

    QTest::newRow("the one that begins so")
        << List{{1, "notes", "", 3}, {2, avalon + " - memo", "", 0}} << Found(2);
    // The window with 7 stands above the one with 4, although it comes first in the list and has
    // the lower id.
    QTest::newRow("two match: the one active last")
        << List{{1, avalon + " - a", "", 7}, {2, avalon + " - b", "", 4}} << Found(1);
    QTest::newRow("active ones stand above those never active")
        << List{{1, avalon + " - a", "", 0}, {2, avalon + " - b", "", 1}} << Found(2);
    // With both at 0 the lower id wins: 3 is chosen although 5 is listed before it.
    QTest::newRow("never active: the first told of stands highest")
        << List{{5, avalon + " - a", "", 0}, {3, avalon + " - b", "", 0}} << Found(3);
    QTest::newRow("ours by app id, whatever its title")
        << List{{1, avalon + " - a", "", 1}, {2, avalon + " - b", "picoran", 9}} << Found(1);
    // Window 3 is passed over because its whole title equals one of ours. Window 1 only begins
    // with that title and stays a candidate, so own titles are compared in full.
    QTest::newRow("ours by title, whatever its app id")
        << List{{1, avalon + " - a", "", 1}, {2, "palette", "other", 9}, {3, avalon, "", 5}}
        << Found(1);
    QTest::newRow("only ours match: nothing") << List{{2, avalon, "picoran", 9}} << Found();
    QTest::newRow("nothing listed") << List{} << Found();
}

void TestTitleSearch::listedTarget() {
    QFETCH(std::vector<ListedToplevel>, listed);
    QFETCH(std::optional<WindowId>, expected);
    // The second own title is the same text as the prefix searched for, so the search has to be
    // able to pass over our window and still find others beginning with it.
    const std::vector<QString> ownTitles{QStringLiteral("palette"), QStringLiteral("c:\\avalon")};
    QCOMPARE(topmostListedTitled(listed, QStringLiteral("c:\\avalon"), QStringLiteral("picoran"),
                                 ownTitles),
             expected);
}

QTEST_GUILESS_MAIN(TestTitleSearch)
#include "tst_titlesearch.moc"
