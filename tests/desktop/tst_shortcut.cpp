// SPDX-License-Identifier: MIT
#include <QTest>

#include "desktop/shortcut/shortcut.h"

using desktop::X11Chord;

// Covers a shortcut from its text to the notations of X11, the portal, GNOME and sway, and the way
// back from a desktop's description to readable text. Parsing comes first, and the conversions
// work on the parsed chord. A chord can therefore be turned down twice: by the parser, or later by
// the X11 conversion.
class TestShortcut final : public QObject {
    Q_OBJECT
  private slots:
    void theChordInEachForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned long>("keysym");
        QTest::addColumn<unsigned int>("mask");
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QString>("gnome");
        QTest::addColumn<QString>("sway");
        // The mask 12 is Control (4) plus Mod1 (8), and 0x6b is the keysym of the lower-case k.
        // The desktop notations write the letter small as well; only the text shown to the user
        // has it as a capital.
        QTest::newRow("the default") << "Ctrl+Alt+K" << 0x6bul << 12u << "CTRL+ALT+k"
                                     << "<Control><Alt>k"
                                     << "Ctrl+Alt+k";
        // The mask 65 is Mod4 (64) plus Shift (1). The text names Meta first, while the three
        // desktop notations put Shift first, so the order of the modifiers belongs to each
        // notation.
        QTest::newRow("super and shift with a digit")
            << "Meta+Shift+1" << 0x31ul << 65u << "SHIFT+LOGO+1"
            << "<Shift><Super>1"
            << "Shift+Mod4+1";
        QTest::newRow("a function key") << "Ctrl+F9" << 0xffc6ul << 4u << "CTRL+F9"
                                        << "<Control>F9"
                                        << "Ctrl+F9";
    }
    void theChordInEachForm() {
        QFETCH(QString, text);
        QFETCH(unsigned long, keysym);
        QFETCH(unsigned int, mask);
        QFETCH(QString, portal);
        QFETCH(QString, gnome);
        QFETCH(QString, sway);
        const auto chord = desktop::parseShortcut(text);
        QVERIFY(chord);
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        QCOMPARE(desktop::x11Chord(*chord), (X11Chord{keysym, mask}));
        QCOMPARE(desktop::portalTrigger(*chord), portal);
        QCOMPARE(desktop::gnomeBinding(*chord), gnome);
        QCOMPARE(desktop::swayBinding(*chord), sway);
        // The round trip must give the same text, so a row has to spell its chord the way
        // shortcutText() does, with Meta before Shift for example.
        QCOMPARE(desktop::shortcutText(*chord), text);
    }

    // The column says only whether the text parses. Rows that do parse must still get no X11
    // chord, which is the second half of the check.
    void chordsNotToTake_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("nonsense") << "Ctrl+Nope" << false;
        QTest::newRow("two chords") << "Ctrl+K, Ctrl+L" << false;
        QTest::newRow("a plain letter, every program's") << "K" << true;
        QTest::newRow("shift alone is typing") << "Shift+K" << true;
        QTest::newRow("a key with no X11 name here") << "Ctrl+Alt+Home" << true;
    }
    void chordsNotToTake() {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        const auto chord = desktop::parseShortcut(text);
        QCOMPARE(chord.has_value(), parses);
        if (chord) QVERIFY(!desktop::x11Chord(*chord));
    }

    // A description is rewritten only if its modifiers and its key are all known; otherwise it
    // comes back unchanged, so the user still sees what the desktop said.
    void theKeysADesktopDescribes_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("GNOME 48's sentence") << "Press <Control><Alt>k"
                                             << "Ctrl+Alt+K";
        // Primary is read as Ctrl, and the result has its own order: Meta comes first although the
        // description names it last.
        QTest::newRow("primary and super, a digit") << "<Primary><Super>1"
                                                    << "Meta+Ctrl+1";
        QTest::newRow("a function key among other words") << "Drücke <Shift>F9 jetzt"
                                                          << "Shift+F9";
        QTest::newRow("KDE's own form") << "Meta+K"
                                        << "Meta+K";
        QTest::newRow("a modifier we do not know") << "<Hyper>k"
                                                   << "<Hyper>k";
        // The known modifier is not translated on its own; a half-converted "Ctrl+Home" would be
        // wrong here.
        QTest::newRow("a key we do not know") << "<Control>Home"
                                              << "<Control>Home";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void theKeysADesktopDescribes() {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(desktop::triggerText(description), shown);
    }

    void theGrabCoversCapsLockAndNumLock() {
        // An X11 grab matches the modifier state exactly, so a grab for 12 alone would miss the
        // key while a lock is on. The variants add Lock (2), Mod2 (16) and both: 14, 28 and 30.
        // Their order is compared too.
        QCOMPARE(desktop::lockVariants(12), (std::vector<unsigned int>{12, 14, 28, 30}));
    }
};

QTEST_GUILESS_MAIN(TestShortcut)
#include "tst_shortcut.moc"
