// SPDX-License-Identifier: MIT
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "desktop/dummy/dummydesktop.h"
#include "kao/facehistory.h"
#include "store/files/faceimport.h"
#include "store/user/userfaces.h"
#include "windows/dialogs/filedialog.h"
#include "windows/exchange/faceexchange.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickermodel.h"
#include "windows/picker/pickersearch.h"
#include "windows/picker/pickerwindow.h"
#include "windows/popupmenu.h"
#include "windows/typing.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

const QString kBear = u"ʕ•ᴥ•ʔ"_s;     // in slot 3
const QString kFlex = u"ᕦ(ò_óˇ)ᕤ"_s;  // in no slot, in no library

// The user's faces and their three users as the program wires them: the picker with its
// search, the exchange with other tools, and the file dialog.
struct Users {
    fixture::Windows w;
    QTemporaryDir files;
    desktop::DummyDesktop desktop;
    kao::FaceHistory history;
    store::SentCounts counts;
    windows::Picker picker{w.editor, w.kaoSlots, history, desktop};
    windows::PickerSearch search{picker, w.kaoSlots, history, counts, *w.userFaces, *w.store};
    windows::FaceExchange exchange{w.main.get(), w.kaoSlots, *w.userFaces, *w.store};

    Users() { w.setSlot(3, {"", kBear, "", "", "", "", "", ""}); }

    bool openPicker() {
        // What the window system said meanwhile, heard as a running program hears it before
        // the user turns back to the picker: a dialog that took the focus has dismissed it.
        QCoreApplication::processEvents();
        if (picker.window() && picker.window()->isVisible()) return true;
        picker.open();
        return QTest::qWaitForWindowExposed(picker.window()) &&
               QTest::qWaitFor([this] { return picker.window()->focusWidget() == search.field(); });
    }
    // The faces the picker lists for what was typed.
    QStringList pickerFinds(const QString& query) {
        if (!openPicker()) return {u"<no picker>"_s};
        search.field()->clear();
        testing::typeText(search.field(), query);
        QStringList out;
        for (int row = 0; row < picker.model().rowCount(); ++row)
            out << picker.model().entry(row).face.trimmed();
        return out;
    }
    // Gives the face readings as a user does: its row's menu, the readings row, Enter.
    bool giveReadingInPicker(const QString& face, const QString& typed) {
        if (pickerFinds(face).value(0) != face) return false;
        QListView* list = picker.window()->list();
        const QPoint at = list->visualRect(picker.model().index(0)).center();
        const QString failure = testing::chooseFromPopupMenu(
            picker.window(), [&] { emit list->customContextMenuRequested(at); },
            {u"pickerAddReading"_s});
        if (!failure.isEmpty()) {
            qWarning("face menu: %s", qPrintable(failure));
            return false;
        }
        auto* field = picker.window()->findChild<QLineEdit*>(u"pickerReading"_s);
        if (!field || !field->isVisible()) return false;
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        return !field->isVisible();
    }
    // Takes in a face list through the file menu's import, answering OK.
    void importList(const QByteArray& list) {
        const QString path = files.filePath(u"import.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(list) == list.size());
        file.close();
        w.prompts.picks.fileNames << path;
        w.prompts.answers << windows::Prompts::Ok;
        exchange.importFaces();
    }
    // The readings the exchange hands to input methods for the face.
    QStringList exchangeHands(const QString& face) const {
        for (const store::FaceReadings& f : exchange.facesWithReadings())
            if (f.face == face) return f.readings;
        return {};
    }
    // The readings the file dialog writes beside the face in a face list.
    QStringList fileDialogWrites(const QString& face) {
        w.dialogs->fileKao()[0] = {"", face, "", "", "", "", "", ""};
        w.dialogs->showFile(windows::FileCommand::New);
        const QString path = files.filePath(u"faces.txt"_s);
        QFile::remove(path);
        if (!w.dialogs->fileDialog()->writeFaceList(path)) return {u"<not written>"_s};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {u"<not written>"_s};
        for (const store::FaceReadings& f : store::parseFaceImport(file.readAll()).faces)
            if (f.face == face) return f.readings;
        return {};
    }
};

}  // namespace

class TestUserFaces final : public QObject {
    Q_OBJECT
  private slots:
    void aChangeThroughOneIsSeenByTheOthers_data() {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("readings");
        QTest::newRow("a reading given in the picker")
            << "picker" << kBear << "pikoran" << QStringList{u"ぴこらん"_s};
        QTest::newRow("a face taken in by the exchange")
            << "import" << kFlex << "chikarakobu" << QStringList{u"ちからこぶ"_s};
    }

    void aChangeThroughOneIsSeenByTheOthers() {
        QFETCH(QString, by);
        QFETCH(QString, face);
        QFETCH(QString, query);
        QFETCH(QStringList, readings);
        Users u;
        // Each of them has read the faces before the change, as in a running program.
        QVERIFY(u.pickerFinds(query).value(0) != face);
        QVERIFY(u.exchangeHands(face).isEmpty());
        QVERIFY(u.fileDialogWrites(face).isEmpty());
        u.w.dialogs->closeFile();
        QSignalSpy changed(u.w.userFaces.get(), &store::UserFaces::changed);

        if (by == u"picker"_s)
            QVERIFY(u.giveReadingInPicker(face, query));
        else
            u.importList((face + u'\t' + readings.join(u' ') + u'\n').toUtf8());
        QCOMPARE(changed.count(), 1);

        QCOMPARE(u.pickerFinds(query).value(0), face);
        QCOMPARE(u.exchangeHands(face), readings);
        QCOMPARE(u.fileDialogWrites(face), readings);
        // Written into the store, for the next start.
        QCOMPARE(store::loadUserReadings(*u.w.store).value(face), readings);
    }

    // Two changes at once: neither undoes the other, whichever is made first.
    void changesMadeMeanwhileAreKept_data() {
        QTest::addColumn<bool>("duringQuestion");
        QTest::newRow("a reading given while the import asks") << true;
        QTest::newRow("a reading given in a picker opened before the import") << false;
    }

    void changesMadeMeanwhileAreKept() {
        QFETCH(bool, duringQuestion);
        Users u;
        QVERIFY(u.openPicker());
        const QByteArray list = (kFlex + u"\tちからこぶ\n"_s).toUtf8();
        if (duringQuestion) {
            // The question was worded from the faces held before this reading.
            u.w.prompts.whileAsking = [&] { QVERIFY(u.giveReadingInPicker(kBear, u"kuma"_s)); };
            u.importList(list);
            QVERIFY(!u.w.prompts.whileAsking);
        } else {
            u.importList(list);
            QVERIFY(u.giveReadingInPicker(kBear, u"kuma"_s));
        }
        for (const store::UserReadings& held :
             {u.w.userFaces->readings(), store::loadUserReadings(*u.w.store)}) {
            QCOMPARE(held.value(kBear), QStringList{u"くま"_s});
            QCOMPARE(held.value(kFlex), QStringList{u"ちからこぶ"_s});
        }
        QCOMPARE(store::loadUserFaces(*u.w.store), QStringList{kFlex});
        QCOMPARE(u.w.prompts.calls.constLast().text,
                 u"顔文字を 1 個取り込みました。読みの付いた顔文字が 1 個増えました。"_s);
    }
};

QTEST_MAIN(TestUserFaces)
#include "tst_userfaces.moc"
