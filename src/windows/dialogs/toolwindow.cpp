// SPDX-License-Identifier: MIT
#include "windows/dialogs/toolwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace windows {

ToolWindow::ToolWindow(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // A window closed from its own handler and again by the shutdown stores only once.
    if (!m_closed) {
        m_closed = true;
        closeHandling();
        emit closed();
    }
    event->accept();
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
    if (m_escape && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        m_escape->click();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace windows
