// SPDX-License-Identifier: MIT
// Texts in boxes of a fixed height, with the Japanese fallback fonts, at every scale the test
// is run with: nothing may be cut at the top or the bottom.

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "windows/dialogs/filedialog.h"
#include "windows/dialogs/partseditor.h"
#include "windows/quietgrabs.h"
#include "windows/windowfixture.h"

namespace {

// The widget alone, drawn onto transparency at the screen's pixel density.
QImage drawn(QWidget* widget, bool withBackground) {
    const qreal dpr = widget->devicePixelRatioF();
    QImage image(widget->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(widget->rect()),
                   withBackground ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    return image;
}

// The darkest pixel of the rectangle (device pixels).
int darkest(const QImage& image, const QRect& area) {
    int dark = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark = std::min(dark, qGray(image.pixel(x, y)));
    return dark;
}

bool inked(const QImage& image, int y, int left, int right) {
    for (int x = left; x <= right; ++x)
        if (qGray(image.pixel(x, y)) < 200) return true;
    return false;
}

// The underscore is drawn inside the box's frame with room to spare, not as a trace of its top
// edge against the frame; unscaled, where glyphs are hinted, in the full text colour.
void underscoreShows(QWidget* box, int frame) {
    const QImage image = drawn(box, true);
    const qreal dpr = box->devicePixelRatioF();
    const int inset = qCeil(frame * dpr);
    const QRect inner = QRect(QPoint(), image.size()).adjusted(inset, inset, -inset, -inset);
    int lowest = -1;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        if (inked(image, y, inner.left(), inner.right())) lowest = y;
    const QString name = box->objectName();
    QVERIFY2(lowest >= 0, qPrintable(name + ": no underscore"));
    QVERIFY2(lowest < inner.bottom(),
             qPrintable(QStringLiteral("%1: underscore at the frame (row %2 of %3)")
                            .arg(name)
                            .arg(lowest)
                            .arg(image.height())));
    if (dpr == 1) QVERIFY2(darkest(image, inner) < 96, qPrintable(name + ": faint underscore"));
}

}  // namespace

class TestTextClipping final : public QObject {
    Q_OBJECT
  private slots:
    void partsEditorBoxes() {
        fixture::Windows w;
        w.editor.setEntries(0, {"_", "(ｰ_ｰ#)"});
        w.editor.setCurColumn(0);
        w.dialogs->showPartsEditor();
        windows::PartsEditor* editor = w.dialogs->partsEditor();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        auto* box = editor->findChild<QLineEdit*>(QStringLiteral("txtData(0)"));
        QCOMPARE(box->text(), "_");
        box->deselect();
        box->clearFocus();
        underscoreShows(box, 2);
    }

    void filePreviewLabels() {
        fixture::Windows w;
        w.setSlot(0, {"", "", "", "_", "", "", "", ""});
        w.dialogs->showFile(windows::FileCommand::Save);
        windows::FileDialog* dialog = w.dialogs->fileDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblKao(0)"));
        QCOMPARE(label->text(), "_");
        underscoreShows(label, label->frameWidth());
    }

    // The banner's capitals in a box lower than the font's line.
    void wantedBanner() {
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        auto* banner = w.mainChild<QLabel>(QStringLiteral("Label2"));
        const QImage image = drawn(banner, false);
        for (int y : {0, image.height() - 1}) {
            int inked = 0;
            for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 64;
            QVERIFY2(inked == 0, qPrintable(QStringLiteral("row %1: %2 pixels").arg(y).arg(inked)));
        }
    }
};

FIXTURE_TEST_MAIN(TestTextClipping)
#include "tst_textclipping.moc"
