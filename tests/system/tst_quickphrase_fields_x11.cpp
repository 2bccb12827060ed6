// SPDX-License-Identifier: MIT
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>

#include "desktop/pastetargetprocess.h"
#include "desktop/x11probe.h"
#include "store/files/facereadings.h"
#include "system/fcitxclient.h"
#include "system/fcitxfield.h"
#include "windows/exchange/quickphrasesync.h"

using namespace Qt::StringLiterals;

using store::FaceReadingsList;

namespace {

constexpr int kWaitMs = 15000;

// Faces a quick-phrase file or a toolkit's frontend could mangle: spaces at both ends, a
// backslash, double quotes, characters code page 932 has no form for; two faces under one key.
const FaceReadingsList kFaces = {
    {u" (^_^) "_s, {u"すぺーす"_s}},   {u"\\(^o^)/"_s, {u"ばんざい"_s}},
    {u"(\"ﾟдﾟ\")"_s, {u"びっくり"_s}}, {u"ʕ•ᴥ•ʔ"_s, {u"くま"_s}},
    {u"(^o^)"_s, {u"にこにこ"_s}},     {u"(^▽^)"_s, {u"にこにこ"_s}},
};

enum class Toolkit { Qt, Gtk };

// The keysym of a character a quick-phrase key or a choice is typed with.
QByteArray keysym(QChar c) {
    if (c == QLatin1Char('-')) return "minus";
    return QByteArray(1, char(c.toLatin1()));
}

}  // namespace

Q_DECLARE_METATYPE(Toolkit)

/**
 * Faces typed through fcitx5 into a Qt line edit and a GTK 3 entry, each a program of its own
 * that takes its keys from the X server and hands them to fcitx5 through the toolkit's
 * frontend, as a user's programs do. fcitx5 and the programs share the test's private bus.
 */
class TestQuickPhraseFieldsX11 final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void faceArrives_data();
    void faceArrives();

  private:
    void typeKey(const QByteArray& name, int pauseMs = 15);
    bool focus(desktop::WindowId window, const QString& program);

    X11Probe m_hand;
    testing::FcitxServer m_server;
    windows::QuickPhraseSync* m_sync = nullptr;
    std::unique_ptr<PasteTargetProcess> m_qt;
    std::unique_ptr<PasteTargetProcess> m_gtk;
    desktop::WindowId m_qtWindow = 0;
    desktop::WindowId m_gtkWindow = 0;
};

void TestQuickPhraseFieldsX11::initTestCase() {
    QVERIFY(m_hand.isOpen());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_server.dataHome()));
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    // The file as the program writes it.
    m_sync = new windows::QuickPhraseSync([] { return kFaces; }, this);
    m_sync->setEnabled(true);
    QVERIFY2(m_sync->lastError().isEmpty(), qPrintable(m_sync->lastError()));
    QVERIFY(QFile::exists(m_sync->path()));

    // What a desktop session sets for fcitx5; the targets inherit it.
    qputenv("GTK_IM_MODULE", "fcitx");
    qputenv("QT_IM_MODULE", "fcitx");
    qputenv("XMODIFIERS", "@im=fcitx");
    m_qt = std::make_unique<PasteTargetProcess>(
        QStringLiteral(PASTE_TARGET),
        QStringList{QStringLiteral("--title"), QStringLiteral("qt field"), QStringLiteral("--at"),
                    QStringLiteral("600,600")});
    m_gtk = std::make_unique<PasteTargetProcess>(
        QStringLiteral(PYTHON),
        QStringList{QStringLiteral(GTK_PASTE_TARGET), QStringLiteral("--title"),
                    QStringLiteral("gtk field")});
    m_qtWindow = m_qt->window(kWaitMs);
    m_gtkWindow = m_gtk->window(kWaitMs);
    QVERIFY(m_qtWindow != 0);
    QVERIFY(m_gtkWindow != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(m_qtWindow) != 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(m_gtkWindow) != 0, kWaitMs);
}

void TestQuickPhraseFieldsX11::typeKey(const QByteArray& name, int pauseMs) {
    m_hand.typeKey(name.constData());
    QTest::qWait(pauseMs);
}

bool TestQuickPhraseFieldsX11::focus(desktop::WindowId window, const QString& program) {
    return testing::clickIntoField(m_hand, m_server, window, program, kWaitMs);
}

void TestQuickPhraseFieldsX11::faceArrives_data() {
    QTest::addColumn<Toolkit>("toolkit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("face");
    for (Toolkit toolkit : {Toolkit::Qt, Toolkit::Gtk}) {
        const char* in = toolkit == Toolkit::Qt ? "Qt line edit" : "GTK 3 entry";
        QTest::addRow("%s: spaces at both ends", in) << toolkit << "supe-su"
                                                     << "1" << u" (^_^) "_s;
        QTest::addRow("%s: backslash", in) << toolkit << "banzai"
                                           << "1" << u"\\(^o^)/"_s;
        QTest::addRow("%s: double quotes", in) << toolkit << "bikkuri"
                                               << "1" << u"(\"ﾟдﾟ\")"_s;
        QTest::addRow("%s: beyond code page 932", in) << toolkit << "kuma"
                                                      << "1" << u"ʕ•ᴥ•ʔ"_s;
        QTest::addRow("%s: second face of a key", in) << toolkit << "nikoniko"
                                                      << "2" << u"(^▽^)"_s;
    }
}

void TestQuickPhraseFieldsX11::faceArrives() {
    QFETCH(Toolkit, toolkit);
    QFETCH(QString, key);
    QFETCH(QString, choice);
    QFETCH(QString, face);
    const bool qt = toolkit == Toolkit::Qt;
    PasteTargetProcess& target = qt ? *m_qt : *m_gtk;
    QVERIFY(focus(qt ? m_qtWindow : m_gtkWindow,
                  qt ? QStringLiteral("paste_target") : QStringLiteral("gtkpastetarget.py")));
    const qsizetype before = target.received().size();

    // The quick phrase's trigger, Super+grave, then the key and the choice.
    m_hand.pressKey("Super_L", true);
    typeKey("grave");
    m_hand.pressKey("Super_L", false);
    for (QChar c : key + choice) typeKey(keysym(c));
    QTRY_VERIFY_WITH_TIMEOUT(target.received().size() > before, kWaitMs);
    QCOMPARE(target.received().at(before), face);

    // Nothing held down: a letter typed next arrives as a lower-case letter. The field may
    // not have been cleared yet, so it can arrive after the face.
    typeKey("a", 0);
    QTRY_VERIFY_WITH_TIMEOUT(target.received().size() > before + 1, kWaitMs);
    const QString next = target.received().at(before + 1);
    QVERIFY2(next == u"a"_s || next == face + u"a"_s, qPrintable(next));
    QCOMPARE(target.received().size(), before + 2);
}

QTEST_GUILESS_MAIN(TestQuickPhraseFieldsX11)
#include "tst_quickphrase_fields_x11.moc"
