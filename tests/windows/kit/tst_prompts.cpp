// SPDX-License-Identifier: MIT
// The real dialogs behind windows::prompts(): Japanese buttons whatever the locale, the
// default button of each style, and the answer each button gives.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include "windows/kit/prompts.h"

using windows::Prompts;

Q_DECLARE_METATYPE(Prompts::Style)
Q_DECLARE_METATYPE(Prompts::Answer)
Q_DECLARE_METATYPE(QDialogButtonBox::ButtonLayout)

namespace {

// Runs f on the modal dialog once it is shown.
template <typename Dialog, typename F>
void whenShown(F f) {
    QTimer::singleShot(0, [f] {
        QTRY_VERIFY(qobject_cast<Dialog*>(QApplication::activeModalWidget()));
        f(qobject_cast<Dialog*>(QApplication::activeModalWidget()));
    });
}

// The application's style with another platform's order of dialog buttons.
class ButtonLayoutStyle final : public QProxyStyle {
  public:
    ButtonLayoutStyle(const QString& base, QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(QStyleFactory::create(base)), m_layout(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout) return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

  private:
    QDialogButtonBox::ButtonLayout m_layout;
};

}  // namespace

class TestPrompts final : public QObject {
    Q_OBJECT
  private slots:
    void messageButtons_data();
    void messageButtons();
    void abortRetryIgnoreOrder_data();
    void abortRetryIgnoreOrder();
    void inputAnswers_data();
    void inputAnswers();
    void aBoxWithoutAWindowStaysOnTop_data();
    void aBoxWithoutAWindowStaysOnTop();
};

void TestPrompts::messageButtons_data() {
    QTest::addColumn<Prompts::Style>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("press");
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::addColumn<QMessageBox::Icon>("icon");
    const QStringList ari{"中止(&A)", "再試行(&R)", "無視(&I)"};
    QTest::newRow("18: abort") << Prompts::kAbortRetryIgnoreStop << ari << "中止(&A)"
                               << "中止(&A)" << Prompts::Abort << QMessageBox::Critical;
    QTest::newRow("18: retry") << Prompts::kAbortRetryIgnoreStop << ari << "中止(&A)"
                               << "再試行(&R)" << Prompts::Retry << QMessageBox::Critical;
    QTest::newRow("18: ignore") << Prompts::kAbortRetryIgnoreStop << ari << "中止(&A)"
                                << "無視(&I)" << Prompts::Ignore << QMessageBox::Critical;
    QTest::newRow("48: ok") << Prompts::kOkExclamation << QStringList{"OK"} << "OK"
                            << "OK" << Prompts::Ok << QMessageBox::Warning;
    // Something done, nothing wrong: not the warning's icon.
    QTest::newRow("64: ok") << Prompts::kOkInformation << QStringList{"OK"} << "OK"
                            << "OK" << Prompts::Ok << QMessageBox::Information;
    const QStringList okCancel{"OK", "キャンセル"};
    QTest::newRow("289: ok") << Prompts::kOkCancelQuestion << okCancel << "キャンセル"
                             << "OK" << Prompts::Ok << QMessageBox::Question;
    QTest::newRow("289: cancel") << Prompts::kOkCancelQuestion << okCancel << "キャンセル"
                                 << "キャンセル" << Prompts::Cancel << QMessageBox::Question;
}

void TestPrompts::messageButtons() {
    QFETCH(Prompts::Style, style);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(QString, press);
    QFETCH(Prompts::Answer, answer);
    QFETCH(QMessageBox::Icon, icon);
    QStringList shown;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString shownDefault;
    QString title;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        shownIcon = box->icon();
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            shown << b->text();
            if (b->text() == press) target = b;
        }
        if (box->defaultButton()) shownDefault = box->defaultButton()->text();
        if (target)
            target->click();
        else
            box->reject();
    });
    const Prompts::Answer got =
        windows::prompts().message(nullptr, QStringLiteral("本文"), style, QStringLiteral("題"));
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
    QCOMPARE(shownDefault, defaultButton);
    QCOMPARE(title, QStringLiteral("題"));
    QCOMPARE(got, answer);
    QCOMPARE(shownIcon, icon);
}

void TestPrompts::aBoxWithoutAWindowStaysOnTop_data() {
    QTest::addColumn<bool>("parented");
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("onTop");
    QTest::newRow("a second copy's box") << false << false << true;
    QTest::newRow("a question without a window") << false << true << true;
    QTest::newRow("a box over our window") << true << false << false;
}

void TestPrompts::aBoxWithoutAWindowStaysOnTop() {
    QFETCH(bool, parented);
    QFETCH(bool, question);
    QFETCH(bool, onTop);
    QWidget window;
    if (parented) window.show();
    bool shownOnTop = !onTop;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        shownOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->close();
    });
    QWidget* parent = parented ? &window : nullptr;
    if (question)
        windows::prompts().choose(parent, QStringLiteral("本文"), QStringLiteral("題"),
                                  {QStringLiteral("はい"), QStringLiteral("いいえ")}, 0, 1);
    else
        windows::prompts().message(parent, QStringLiteral("本文"), Prompts::kAbortRetryIgnoreStop,
                                   QStringLiteral("題"));
    QCOMPARE(shownOnTop, onTop);
}

void TestPrompts::abortRetryIgnoreOrder_data() {
    QTest::addColumn<QDialogButtonBox::ButtonLayout>("layout");
    QTest::newRow("windows") << QDialogButtonBox::WinLayout;
    QTest::newRow("mac") << QDialogButtonBox::MacLayout;
    QTest::newRow("kde") << QDialogButtonBox::KdeLayout;
    QTest::newRow("gnome") << QDialogButtonBox::GnomeLayout;
}

// Left to right as the style reads, whatever order the platform gives dialog buttons.
void TestPrompts::abortRetryIgnoreOrder() {
    QFETCH(QDialogButtonBox::ButtonLayout, layout);
    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(new ButtonLayoutStyle(styleName, layout));
    QStringList shown;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QAbstractButton* b : buttons) shown << b->text();
        box->close();
    });
    const Prompts::Answer got = windows::prompts().message(
        nullptr, QStringLiteral("本文"), Prompts::kAbortRetryIgnoreStop, QStringLiteral("題"));
    QApplication::setStyle(QStyleFactory::create(styleName));
    QCOMPARE(shown, (QStringList{"中止(&A)", "再試行(&R)", "無視(&I)"}));
    // Closed without a button: as Abort, so a start-up never stays undecided.
    QCOMPARE(got, Prompts::Abort);
}

void TestPrompts::inputAnswers_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ok with a new text") << true << "c:\\avalon";
    QTest::newRow("ok with an empty text") << true << "";
    QTest::newRow("cancel") << false << "ignored";
}

void TestPrompts::inputAnswers() {
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QString proposed;
    QStringList buttons;
    whenShown<QInputDialog>([&](QInputDialog* dialog) {
        proposed = dialog->textValue();
        for (auto* b : dialog->findChildren<QAbstractButton*>()) buttons << b->text();
        dialog->setTextValue(typed);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    const std::optional<QString> got = windows::prompts().input(
        nullptr, QStringLiteral("問い"), QStringLiteral("題"), QStringLiteral("前の答え"));
    QCOMPARE(proposed, QStringLiteral("前の答え"));
    QVERIFY2(buttons.contains("キャンセル"), qPrintable(buttons.join(',')));
    QCOMPARE(got.has_value(), accept);
    if (accept) QCOMPARE(*got, typed);
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
