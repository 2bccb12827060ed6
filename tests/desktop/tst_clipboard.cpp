// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QWindow>

#include "desktop/dummy/dummydesktop.h"
#include "desktop/session/createdesktop.h"

// Without X11 (here the offscreen platform) the desktop still copies; the rest is silent.
class TestClipboard final : public QObject {
    Q_OBJECT
  private slots:
    void dummyOffX11();
    void copyReplacesEverything_data();
    void copyReplacesEverything();
    void pasteAndTopmostDoNothing();
};

void TestClipboard::dummyOffX11() {
    const auto desktop = desktop::createDesktop();
    QVERIFY(desktop);
    QVERIFY(dynamic_cast<desktop::DummyDesktop*>(desktop.get()));
}

void TestClipboard::copyReplacesEverything_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("composed face, one space each end") << QStringLiteral(" (^o^) ");
    QTest::newRow("Japanese and half-width katakana") << QStringLiteral(" ＼(^o^)／ ﾍ(ﾟ∀ﾟﾍ) ");
    QTest::newRow("spaces kept as typed") << QStringLiteral("   x  ");
    QTest::newRow("empty text is copied too") << QString();
}

void TestClipboard::copyReplacesEverything() {
    QFETCH(QString, text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* previous = new QMimeData;
    previous->setHtml(QStringLiteral("<b>old</b>"));
    previous->setText(QStringLiteral("old"));
    previous->setData(QStringLiteral("application/x-old"), "old");
    clipboard->setMimeData(previous);

    desktop::createDesktop()->copyText(text);

    QCOMPARE(clipboard->text(), text);
    const QMimeData* now = clipboard->mimeData();
    QVERIFY(now);
    QVERIFY(!now->hasHtml());
    QVERIFY(!now->hasFormat(QStringLiteral("application/x-old")));
}

void TestClipboard::pasteAndTopmostDoNothing() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto desktop = desktop::createDesktop();
    desktop->copyText(QStringLiteral(" (^o^) "));
    QWindow window;
    desktop->setTopmost(&window, true);  // never shown: no native window may appear
    QVERIFY(!window.handle());
    window.show();
    desktop->setTopmost(&window, true);
    desktop->setTopmost(&window, false);
    desktop->setTopmost(nullptr, true);
    desktop->pasteAtCursor(QStringLiteral(" (^o^) "), [](desktop::PointerPaste) {});
    desktop->beep();
    QCOMPARE(clipboard->text(), QStringLiteral(" (^o^) "));
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
