// SPDX-License-Identifier: MIT
#include <QPushButton>
#include <QTest>

#include "windows/drag/facebutton.h"
#include "windows/kit/fonts.h"

// Face buttons stand out in the window background colour: they must look exactly like a push
// button whose button colour is the base colour, in every state.
class TestFaceButton final : public QObject {
    Q_OBJECT
  private slots:
    void looksLikeAButtonInTheBaseColour_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("down");
        QTest::newRow("normal") << true << false;
        QTest::newRow("pressed") << true << true;
        QTest::newRow("disabled") << false << false;
    }
    void looksLikeAButtonInTheBaseColour() {
        QFETCH(bool, enabled);
        QFETCH(bool, down);
        // A palette of this row's own, so the first button painted here is in this row's state.
        QWidget window;
        QPalette own = window.palette();
        own.setColor(QPalette::ToolTipBase, QColor::fromHsv(QTest::currentDataTag()[0], 40, 250));
        window.setPalette(own);
        window.resize(300, 100);
        windows::FaceButton face(0, &window);
        QPushButton plain(&window);
        QPalette pal = plain.palette();
        pal.setColor(QPalette::Button, pal.color(QPalette::Base));
        plain.setPalette(pal);
        for (QPushButton* b : {static_cast<QPushButton*>(&face), &plain}) {
            b->setText(QStringLiteral("(ｰ_ｰ#)"));
            b->setFont(windows::terminalFont(9.75));
            b->setGeometry(0, 0, 125, 21);
            b->setEnabled(enabled);
            b->setDown(down);
        }
        const QImage drawn = face.grab().toImage();
        QCOMPARE(drawn, plain.grab().toImage());
        // Not the ordinary button face.
        QPushButton ordinary(&window);
        ordinary.setText(face.text());
        ordinary.setFont(face.font());
        ordinary.setGeometry(face.geometry());
        ordinary.setEnabled(enabled);
        ordinary.setDown(down);
        QVERIFY(drawn != ordinary.grab().toImage());
    }
};

QTEST_MAIN(TestFaceButton)
#include "tst_facebutton.moc"
