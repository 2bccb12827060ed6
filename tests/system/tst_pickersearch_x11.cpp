// SPDX-License-Identifier: MIT
// Search in the keyboard picker on a real X server: letters typed through XTest find faces
// by their readings, and the face picked lands in xterm.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "app/program.h"
#include "kao/facehistory.h"
#include "kao/kaoslots.h"
#include "store/files/datafiles.h"
#include "system/pickeroverxterm.h"
#include "system/pointerscript.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickermodel.h"
#include "windows/picker/pickersearch.h"
#include "windows/picker/pickerwindow.h"
#include "windows/remote/remotepalette.h"

class TestPickerSearchX11 final : public QObject, private PickerOverXterm {
    Q_OBJECT
  private slots:
    void initTestCase() { startProgram(true, {600, 450}, {900, 450}); }
    void cleanupTestCase() { m_program.reset(); }

    void init() {
        // The picker opens over xterm.
        focusXterm();
        if (QTest::currentTestFailed()) return;
        m_program->carryOut(app::Command::Pick);
        m_window = m_program->picker()->window();
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  static_cast<QWidget*>(m_program->pickerSearch()->field()),
                                  kWaitMs);
        waitForKeyboardIn(m_window);
    }

    void wariThenOneSendsALaughingFace() {
        type("warai");
        const QString face = firstRowOnceSettled("warai");
        QVERIFY2(libraryReadings(face).contains(QStringLiteral("わらい")), qPrintable(face));
        // A slot's face and a library face go out alike, as listed.
        const QString sent = face;
        m_hand.typeKey("1");
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_xterm.received().mid(m_sent), sent, kWaitMs);
        QCOMPARE(m_program->history().faces().value(0), sent);
        expectTypingGoesOn();
    }

    void aReadingGivenToASlotFaceFindsItFirst() {
        const QString slotFace = m_program->faceSlots().caption(1);
        QVERIFY(!slotFace.isEmpty());
        const int row = rowOf(slotFace);
        QVERIFY(row >= 0);
        chooseFromFaceMenu(row, {"pickerAddReading"});
        auto* reading = m_window->findChild<QLineEdit*>(QStringLiteral("pickerReading"));
        QTRY_VERIFY_WITH_TIMEOUT(reading->hasFocus(), kWaitMs);
        type("nunununu");
        m_hand.typeKey("Return");
        QTRY_VERIFY_WITH_TIMEOUT(!reading->isVisible(), kWaitMs);
        QVERIFY(m_window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_program->pickerSearch()->field()->hasFocus(), kWaitMs);
        type("nunu");
        QCOMPARE(firstRowOnceSettled("nunu"), slotFace);
        m_hand.typeKey("Return");
        QTRY_COMPARE_WITH_TIMEOUT(m_xterm.received().mid(m_sent), slotFace, kWaitMs);
        expectTypingGoesOn();
    }

    void aFaceIntoASlotShowsOnThePalette() {
        type("kuma");
        const QString bear = firstRowOnceSettled("kuma");
        QVERIFY(!bear.isEmpty());
        chooseFromFaceMenu(0, {"pickerToSlotMenu", "pickerToSlot(9)"});
        auto* button =
            m_program->palette().findChild<QAbstractButton*>(QStringLiteral("cmdKao(9)"));
        QVERIFY(button);
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), bear, kWaitMs);
        QCOMPARE(m_program->faceSlots().caption(9), bear);
        m_hand.typeKey("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), kWaitMs);
        QTest::qWait(300);
        QCOMPARE(m_xterm.received().size(), m_sent);
    }

  private:
    void type(const char* letters) {
        for (const char* c = letters; *c; ++c) {
            const char key[2] = {*c, 0};
            m_hand.typeKey(key);
        }
    }

    // The first face listed once the field holds all that was typed.
    QString firstRowOnceSettled(const QString& typed) {
        QLineEdit* field = m_program->pickerSearch()->field();
        if (!QTest::qWaitFor([&] { return field->text() == typed; }, kWaitMs)) return {};
        const windows::PickerModel& model = m_program->picker()->model();
        return model.rowCount() > 0 ? model.entry(0).face.trimmed() : QString();
    }

    int rowOf(const QString& face) const {
        const windows::PickerModel& model = m_program->picker()->model();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.entry(row).face.trimmed() == face) return row;
        return -1;
    }

    static QStringList libraryReadings(const QString& face) {
        static const kao::FaceLibrary library = store::loadFaceLibrary();
        for (int i = 0; i < library.size(); ++i)
            if (library.faceText(i) == face) return library.at(i).readings;
        return {};
    }

    // A right click on the row, then a click on each entry of the path, through XTest. The
    // menu runs its own event loop, so the clicks come from a timer.
    void chooseFromFaceMenu(int row, const QStringList& path) {
        QListView* list = m_window->list();
        const QPoint at = list->viewport()->mapToGlobal(
            list->visualRect(m_program->picker()->model().index(row)).center());
        int step = 0;
        int ticks = 0;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && ++ticks > 500) menu->close();  // an entry that never came
            if (!menu || step >= path.size() || !menu->isVisible()) return;
            QAction* action = nullptr;
            for (QAction* a : menu->actions())
                if (a->objectName() == path.at(step)) action = a;
            if (!action || menu->actionGeometry(action).isEmpty()) return;
            ++step;
            m_hand.movePointer(menu->mapToGlobal(menu->actionGeometry(action).center()));
            m_hand.pressButton(true);
            m_hand.pressButton(false);
        });
        clicker.start(20);
        m_hand.movePointer(at);
        m_hand.pressButton(true, 3);
        m_hand.pressButton(false, 3);
        QTRY_VERIFY_WITH_TIMEOUT(step == path.size() && !QApplication::activePopupWidget(),
                                 kWaitMs);
    }

    windows::PickerWindow* m_window = nullptr;
};

QTEST_MAIN(TestPickerSearchX11)
#include "tst_pickersearch_x11.moc"
