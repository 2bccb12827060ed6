// SPDX-License-Identifier: MIT
// The gesture that takes a face out of the program: press copies, a drag carries the face, and
// what follows a refused drop. The drag itself is scripted; the real one runs in the X11 tests.

#include <QDrag>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "desktop/paste/pastelog.h"
#include "windows/drag/facedrag.h"
#include "windows/quietgrabs.h"
#include "windows/windowfixture.h"

namespace {

const kao::Kao kSmile{"", "(", "^", "o", "^", "", ")", ""};
const QString kSmileFace = QStringLiteral(" (^o^) ");

struct ScriptedDrag {
    QString text;
    Qt::DropActions actions;
    QPoint hotSpot;
    QSize picture;
};

/** Stands in for QDrag::exec: records each drag and ends it with the scripted action. */
class DragScript {
  public:
    explicit DragScript(Qt::DropAction result, std::function<void()> during = {}) {
        windows::setDragRunner([this, result, during](QDrag& drag, Qt::DropActions actions) {
            drags.append({drag.mimeData()->text(), actions, drag.hotSpot(),
                          drag.pixmap().deviceIndependentSize().toSize()});
            if (during) during();
            return result;
        });
    }
    ~DragScript() { windows::setDragRunner({}); }
    QList<ScriptedDrag> drags;
};

void moveWithLeftHeld(QWidget* widget, QPoint local) {
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Far enough for any start distance the platform may set.
QPoint pastTheDragDistance(QWidget* widget) {
    return widget->rect().center() + QPoint(QApplication::startDragDistance() + 2, 0);
}

// Both windows shown, the smile in slot 2 and in the editor; the source named.
QWidget* showWithTheSmile(fixture::Windows& w, const QString& source) {
    w.main->show();
    w.palette->show();
    if (!QTest::qWaitForWindowExposed(w.palette.get())) return nullptr;
    w.setSlot(2, kSmile);
    w.editor.setKao(kSmile);
    return source == "imgDrag" ? w.mainChild(source) : w.paletteChild(source);
}

}  // namespace

class TestFaceDrag final : public QObject {
    Q_OBJECT
  private slots:
    void aDragCarriesTheFace_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("pastesAtPointer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("pastes");
        QTest::addColumn<bool>("hint");
        const int copy = Qt::CopyAction, ignore = Qt::IgnoreAction;
        QTest::newRow("palette, X11, taken") << "cmdKao(2)" << true << copy << 0 << false;
        QTest::newRow("palette, X11, refused: paste there")
            << "cmdKao(2)" << true << ignore << 1 << false;
        QTest::newRow("palette, Wayland, taken") << "cmdKao(2)" << false << copy << 0 << false;
        QTest::newRow("palette, Wayland, refused: hint")
            << "cmdKao(2)" << false << ignore << 0 << true;
        QTest::newRow("handle, X11, refused: paste there")
            << "imgDrag" << true << ignore << 1 << false;
        QTest::newRow("handle, Wayland, taken") << "imgDrag" << false << copy << 0 << false;
        QTest::newRow("handle, Wayland, refused: hint")
            << "imgDrag" << false << ignore << 0 << true;
    }
    void aDragCarriesTheFace() {
        QFETCH(QString, source);
        QFETCH(bool, pastesAtPointer);
        QFETCH(int, result);
        QFETCH(int, pastes);
        QFETCH(bool, hint);
        fixture::Windows w;
        w.desktop.reachesOtherWindows = pastesAtPointer;
        QWidget* widget = showWithTheSmile(w, source);
        QVERIFY(widget);
        DragScript script(Qt::DropAction(result), [&] {
            // The press copied before the drag began; the handle stays hidden meanwhile.
            QCOMPARE(w.desktop.copies, QStringList{kSmileFace});
            QVERIFY(!w.main->isDragHandleVisible());
        });

        QTest::mousePress(widget, Qt::LeftButton);
        moveWithLeftHeld(widget, pastTheDragDistance(widget));
        QCOMPARE(script.drags.size(), 1);
        const ScriptedDrag drag = script.drags.first();
        QCOMPARE(drag.text, kSmileFace);
        QCOMPARE(drag.actions, Qt::CopyAction);
        QCOMPARE(drag.hotSpot, QPoint(0, 0));
        QVERIFY(drag.picture.width() > 20 && drag.picture.height() > 10);

        QCOMPARE(w.desktop.pastes, pastes);
        QCOMPARE(w.palette->windowTitle(), hint ? windows::pasteHintTitle(kSmileFace) : kSmileFace);
        QVERIFY(w.main->isDragHandleVisible());
        QCOMPARE(widget->cursor().shape(), Qt::ArrowCursor);
        if (auto* button = qobject_cast<QPushButton*>(widget)) QVERIFY(!button->isDown());
        // Qt may hand the release back to the source afterwards: it must not paste again.
        moveWithLeftHeld(widget, pastTheDragDistance(widget) + QPoint(20, 0));
        QTest::mouseRelease(widget, Qt::LeftButton);
        QCOMPARE(script.drags.size(), 1);
        QCOMPARE(w.desktop.pastes, pastes);
    }

    void noDragWithoutAMovePastTheDistance_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("palette, still") << "cmdKao(2)" << QPoint();
        QTest::newRow("palette, a pixel short")
            << "cmdKao(2)" << QPoint(QApplication::startDragDistance() - 1, 0);
        QTest::newRow("handle, still") << "imgDrag" << QPoint();
        QTest::newRow("handle, a pixel short")
            << "imgDrag" << QPoint(0, QApplication::startDragDistance() - 1);
    }
    void noDragWithoutAMovePastTheDistance() {
        QFETCH(QString, source);
        QFETCH(QPoint, by);
        fixture::Windows w;
        QWidget* widget = showWithTheSmile(w, source);
        QVERIFY(widget);
        DragScript script(Qt::CopyAction);
        const QPoint at = widget->rect().center();
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        if (!by.isNull()) moveWithLeftHeld(widget, at + by);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at + by);
        QVERIFY(script.drags.isEmpty());
        QCOMPARE(w.desktop.copies, QStringList{kSmileFace});
        QCOMPARE(w.desktop.pastes, 1);  // a click pastes at the pointer, as it always did
    }

    // Where the input method writes the face at the release, the press leaves the user's
    // clipboard alone; every other ending puts the face there first, as the press did before.
    void theInputMethodLeavesTheClipboard_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("x11");
        QTest::addColumn<int>("drop");  // what the window under the pointer did with a drop
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QString>("editer");  // the palette's paste target
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pastes");
        const int copy = Qt::CopyAction, ignore = Qt::IgnoreAction, click = -1;
        QTest::newRow("palette, refused drop, written")
            << "cmdKao(2)" << true << ignore << true << QString() << 0 << 0;
        QTest::newRow("handle, refused drop, written")
            << "imgDrag" << true << ignore << true << QString() << 0 << 0;
        QTest::newRow("handle, click, written")
            << "imgDrag" << true << click << true << QString() << 0 << 0;
        QTest::newRow("palette, refused drop, input method refused")
            << "cmdKao(2)" << true << ignore << false << QString() << 1 << 1;
        QTest::newRow("handle, click, input method refused")
            << "imgDrag" << true << click << false << QString() << 1 << 1;
        QTest::newRow("palette, drop taken")
            << "cmdKao(2)" << true << copy << true << QString() << 1 << 0;
        QTest::newRow("palette, click into the titled editor")
            << "cmdKao(2)" << true << click << true << QStringLiteral("c:\\avalon") << 1 << 0;
        QTest::newRow("palette, Wayland: copied at the press")
            << "cmdKao(2)" << false << ignore << true << QString() << 1 << 0;
    }
    void theInputMethodLeavesTheClipboard() {
        QFETCH(QString, source);
        QFETCH(bool, x11);
        QFETCH(int, drop);
        QFETCH(bool, committed);
        QFETCH(QString, editer);
        QFETCH(int, copies);
        QFETCH(int, pastes);
        fixture::Windows w;
        w.desktop.reachesOtherWindows = x11;
        w.desktop.inputMethod->available = true;
        if (!committed)
            w.desktop.inputMethod->answer = {false, {}, QStringLiteral("password-field")};
        w.pasteTarget->setPrefix(editer);
        QWidget* widget = showWithTheSmile(w, source);
        QVERIFY(widget);
        int copiesDuringDrag = -1;
        DragScript script(Qt::DropAction(qMax(drop, 0)),
                          [&] { copiesDuringDrag = int(w.desktop.copies.size()); });
        QTest::mousePress(widget, Qt::LeftButton);
        if (drop >= 0) moveWithLeftHeld(widget, pastTheDragDistance(widget));
        QTest::mouseRelease(widget, Qt::LeftButton);
        if (drop >= 0) QCOMPARE(copiesDuringDrag, x11 ? 0 : 1);
        const bool throughInputMethod = x11 && drop != Qt::CopyAction && editer.isEmpty();
        QCOMPARE(w.desktop.inputMethod->commits,
                 throughInputMethod ? QStringList{kSmileFace} : QStringList{});
        QTRY_COMPARE(w.desktop.pastes, pastes);
        QTest::qWait(20);  // the answer is in: nothing more follows it
        QCOMPARE(w.desktop.copies, QStringList(copies, kSmileFace));
        QCOMPARE(w.desktop.pastes, pastes);
        // The face reached the clipboard before the keys that paste it.
        if (pastes) QCOMPARE(w.desktop.copiesBeforePaste, 1);
        if (!editer.isEmpty()) QCOMPARE(w.desktop.copiesBeforeTitledPaste, 1);
        if (throughInputMethod && committed)
            QTRY_VERIFY(w.palette->windowTitle().endsWith(QStringLiteral("→IME")));
    }

    void nothingCopiedNothingDragged() {
        fixture::Windows w;
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.setSlot(3, kao::Kao{});  // an empty slot: the copy is refused with a beep
        DragScript script(Qt::CopyAction);
        QWidget* button = w.paletteChild("cmdKao(3)");
        QTest::mousePress(button, Qt::LeftButton);
        moveWithLeftHeld(button, pastTheDragDistance(button));
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(w.desktop.beeps, 1);
        QVERIFY(w.desktop.copies.isEmpty());
        QVERIFY(script.drags.isEmpty());
    }

    void aDragNeverStartsTwice() {
        fixture::Windows w;
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.setSlot(2, kSmile);
        QWidget* button = w.paletteChild("cmdKao(2)");
        // Moves arriving while the drag runs (nested event loop) must not start another.
        DragScript script(Qt::CopyAction, [&] {
            QTest::mousePress(button, Qt::LeftButton);
            moveWithLeftHeld(button, pastTheDragDistance(button));
        });
        QTest::mousePress(button, Qt::LeftButton);
        moveWithLeftHeld(button, pastTheDragDistance(button));
        QCOMPARE(script.drags.size(), 1);
    }

    void keysNotDeliveredSaySo_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("drag");
        QTest::newRow("palette, refused drop") << "cmdKao(2)" << true;
        QTest::newRow("palette, click") << "cmdKao(2)" << false;
        QTest::newRow("handle, refused drop") << "imgDrag" << true;
        QTest::newRow("handle, click") << "imgDrag" << false;
    }
    void keysNotDeliveredSaySo() {
        QFETCH(QString, source);
        QFETCH(bool, drag);
        fixture::Windows w;
        w.desktop.pointerAnswer = desktop::PointerPaste::NotDelivered;
        QWidget* widget = showWithTheSmile(w, source);
        QVERIFY(widget);
        DragScript script(Qt::IgnoreAction);
        QTest::mousePress(widget, Qt::LeftButton);
        if (drag) moveWithLeftHeld(widget, pastTheDragDistance(widget));
        QTest::mouseRelease(widget, Qt::LeftButton);
        QCOMPARE(w.desktop.pastes, 1);
        QCOMPARE(w.palette->windowTitle(), windows::pasteFailedTitle(kSmileFace));
        QCOMPARE(w.palette->toolTip(),
                 windows::noticeToolTip(windows::PasteNotice::Failed, kSmileFace));
        // The next copy shows the plain face again, with no sentence left under the pointer.
        w.desktop.pointerAnswer = desktop::PointerPaste::Pasted;
        QTest::mouseClick(w.paletteChild("cmdKao(2)"), Qt::LeftButton);
        QCOMPARE(w.palette->windowTitle(), kSmileFace);
        QVERIFY(w.palette->toolTip().isEmpty());
    }

    void theNextCopyReplacesTheHint() {
        fixture::Windows w;
        w.desktop.reachesOtherWindows = false;
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.setSlot(2, kSmile);
        w.setSlot(5, kao::Kao{"", "(", ";", "_", ";", "", ")", ""});
        DragScript script(Qt::IgnoreAction);
        QWidget* button = w.paletteChild("cmdKao(2)");
        QTest::mousePress(button, Qt::LeftButton);
        moveWithLeftHeld(button, pastTheDragDistance(button));
        QCOMPARE(w.palette->windowTitle(), windows::pasteHintTitle(kSmileFace));
        QCOMPARE(w.palette->toolTip(),
                 windows::noticeToolTip(windows::PasteNotice::Hint, kSmileFace));
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(w.palette->windowTitle(), windows::pasteHintTitle(kSmileFace));
        QTest::mouseClick(w.paletteChild("cmdKao(5)"), Qt::LeftButton);
        QCOMPARE(w.palette->windowTitle(), QStringLiteral(" (;_;) "));
        QVERIFY(w.palette->toolTip().isEmpty());
    }

    // Why a face was not pasted is in the log, for whoever turns it on; nobody else sees it.
    void theLogSaysWhyNothingWasPasted() {
        QVERIFY(!desktop::lcPaste().isDebugEnabled());
        static QStringList logged;
        logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("picoran.paste.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (QLatin1String(context.category) == QLatin1String("picoran.paste"))
                    logged << text;
            });
        fixture::Windows w;
        w.desktop.reachesOtherWindows = false;
        QWidget* button = showWithTheSmile(w, QStringLiteral("cmdKao(2)"));
        DragScript script(Qt::IgnoreAction);
        QTest::mousePress(button, Qt::LeftButton);
        moveWithLeftHeld(button, pastTheDragDistance(button));
        QTest::mouseRelease(button, Qt::LeftButton);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged[0].contains("on the clipboard only"), qPrintable(logged[0]));
        QVERIFY2(logged[1].contains("type nowhere"), qPrintable(logged[1]));
    }
};

FIXTURE_TEST_MAIN(TestFaceDrag)
#include "tst_facedrag.moc"
