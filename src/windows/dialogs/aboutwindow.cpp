// SPDX-License-Identifier: MIT
#include "windows/dialogs/aboutwindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "kao/kao.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "windows/kit/fonts.h"
#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"

namespace windows {

using store::Area;
namespace keys = store::keys;

namespace {

// Drawn when the application has no icon of its own: a small smiling face.
QPixmap drawnIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 64, 0), size / 16.0));
    p.setBrush(QColor(255, 214, 64));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setBrush(QColor(64, 40, 0));
    p.drawEllipse(QRectF(size * 0.28, size * 0.3, size * 0.12, size * 0.16));
    p.drawEllipse(QRectF(size * 0.60, size * 0.3, size * 0.12, size * 0.16));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(size * 0.28, size * 0.38, size * 0.44, size * 0.36), 200 * 16, 140 * 16);
    return pixmap;
}

}  // namespace

AboutWindow::AboutWindow(store::SettingsStore& store, QWidget* parent)
    : ToolWindow(parent), m_store(store) {
    setObjectName(QStringLiteral("frmAbout"));
    setFont(pGothicFont(9));
    setFixedSize(twipsRect(0, 0, 6000, 2040).size());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    addLabel("Label(0)", QStringLiteral("ユーザー名"), twipsRect(135, 45, 1635, 195),
             Qt::AlignLeft | Qt::AlignVCenter);
    m_txtName = new QLineEdit(this);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_txtName->setAccessibleName(QStringLiteral("ユーザー名"));  // the label above it
    m_txtName->setGeometry(twipsRect(120, 300, 2040, 285));
    QPalette base = m_txtName->palette();
    base.setColor(QPalette::Base, Qt::white);
    m_txtName->setPalette(base);

    // Two copies of the title, 45 twips apart, the lighter one over the darker: a shadow.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const std::array<int, 2> greys{192, 128};
    for (int i : {1, 0}) {
        QLabel* title = addLabel(i ? "LblTitle(1)" : "LblTitle(0)", QString(),
                                 twipsRect(45 * (1 - i), 1035 + 45 * (1 - i), 4560, 555), right);
        title->setFont(pGothicFont(20.25));
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, QColor(greys[i], greys[i], greys[i]));
        title->setPalette(pal);
    }
    QLabel* maker =
        addLabel("Label(2)", QStringLiteral("Brackenhue"), twipsRect(2880, 90, 1905, 195), right);
    maker->setFont(pMinchoFont(9, true, true));
    // The two credit lines' boxes overlap by 60 twips; a smaller type keeps their texts apart.
    QLabel* credit = addLabel("Label(3)", QStringLiteral("制作：Brackenhue"),
                              twipsRect(3870, 315, 1905, 195), Qt::AlignRight | Qt::AlignTop);
    QLabel* contact = addLabel("Label(4)", QStringLiteral("ご連絡は配布元までお寄せください"),
                               twipsRect(2790, 450, 3030, 195), Qt::AlignRight | Qt::AlignBottom);
    credit->setFont(pGothicFont(8));
    contact->setFont(pGothicFont(8));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(twipsRect(4680, 1035, 480, 480));
    const QIcon icon = QApplication::windowIcon();
    picture->setPixmap(icon.isNull() ? drawnIcon(picture->width()) : icon.pixmap(picture->size()));

    m_cmdEnd = new QPushButton(QStringLiteral("OK(&C)"), this);
    m_cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    m_cmdEnd->setGeometry(twipsRect(5175, 1575, 735, 375));
    connect(m_cmdEnd, &QPushButton::clicked, this, &QWidget::close);
    setEscapeButton(m_cmdEnd);

    m_mnuForm = new QMenu(QStringLiteral("フォーム"), this);
    m_mnuForm->setObjectName(QStringLiteral("mnuForm"));
    m_mnuForm->addAction(QStringLiteral("閉じる"), this, &QWidget::close);
    m_mnuForm->addAction(QStringLiteral("　"));

    // Load handling.
    setWindowTitle(kao::appTitle() + QStringLiteral("について"));
    placeWindow(*this, m_store, keys::kFormAbout, 1, 2);
    m_txtName->setText(
        m_store.read(Area::Common, keys::kUser, keys::kName, keys::kDefaultNameAbout));
    for (const char* name : {"LblTitle(0)", "LblTitle(1)"})
        findChild<QLabel*>(QString::fromLatin1(name))->setText(kao::appTitle());
}

AboutWindow::~AboutWindow() = default;

QLabel* AboutWindow::addLabel(const char* name, const QString& text, QRect place,
                              Qt::Alignment align) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(align);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void AboutWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        m_mnuForm->popup(event->globalPosition().toPoint());
    else
        QWidget::mouseReleaseEvent(event);
}

void AboutWindow::closeHandling() {
    storeWindowPlace(*this, m_store, keys::kFormAbout);
    m_store.write(Area::Common, keys::kUser, keys::kName, m_txtName->text());
}

}  // namespace windows
