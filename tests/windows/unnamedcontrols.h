// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace testing {

/**
 * The controls shown in root that a screen reader would announce without a name: no text of
 * their own (an ellipsis is not one), no accessible name and no label naming them. The line edit of
 * an editable combo box is the combo box's, named with it.
 */
inline QStringList unnamedControls(const QWidget* root) {
    QStringList unnamed;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A scroll bar belongs to its view, named with it.
        if (!w->isVisibleTo(root) || qobject_cast<QComboBox*>(w->parentWidget()) ||
            qobject_cast<QScrollBar*>(w))
            continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QTabBar*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QAbstractSlider*>(w) ||
                             w->inherits("windows::DragHandle");
        if (!control) continue;
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty() || name == QStringLiteral("…") || name == QStringLiteral("..."))
            unnamed << (w->objectName().isEmpty()
                            ? QString::fromLatin1(w->metaObject()->className())
                            : w->objectName());
    }
    return unnamed;
}

}  // namespace testing
