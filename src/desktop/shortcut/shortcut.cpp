// SPDX-License-Identifier: MIT
#include "desktop/shortcut/shortcut.h"

#include <QKeySequence>
#include <QRegularExpression>

namespace desktop {

namespace {
constexpr unsigned int kShift = 1, kLock = 2, kControl = 4, kMod1 = 8, kMod2 = 16, kMod4 = 64;
constexpr unsigned long kKeysymF1 = 0xffbe;

// The key's name in lower case for letters, as keysyms and the settings spell them.
std::optional<QString> keyName(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(char16_t(key - Qt::Key_A + 'a')));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar(char16_t(key)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(int(key - Qt::Key_F1) + 1);
    if (key == Qt::Key_Space) return QStringLiteral("space");
    return std::nullopt;
}
std::optional<Qt::Key> keyNamed(const QString& name) {
    if (name.size() == 1 && name[0].isLetter() && name[0].toLower().unicode() <= 'z')
        return Qt::Key(Qt::Key_A + (name[0].toLower().unicode() - 'a'));
    if (name.size() == 1 && name[0] >= QLatin1Char('0') && name[0] <= QLatin1Char('9'))
        return Qt::Key(name[0].unicode());
    if (name.compare(QLatin1String("space"), Qt::CaseInsensitive) == 0) return Qt::Key_Space;
    bool number = false;
    const int f = name.startsWith(QLatin1Char('F')) ? name.mid(1).toInt(&number) : 0;
    if (number && f >= 1 && f <= 12) return Qt::Key(Qt::Key_F1 + f - 1);
    return std::nullopt;
}

// Each desktop spells the modifiers its own way, in this order, before the key.
struct ModifierNames {
    const char* control;
    const char* alt;
    const char* shift;
    const char* meta;
};

QString spelled(QKeyCombination chord, const ModifierNames& names) {
    QString text;
    const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
    if (mods & Qt::ControlModifier) text += QLatin1String(names.control);
    if (mods & Qt::AltModifier) text += QLatin1String(names.alt);
    if (mods & Qt::ShiftModifier) text += QLatin1String(names.shift);
    if (mods & Qt::MetaModifier) text += QLatin1String(names.meta);
    return text + keyName(chord.key()).value_or(QString());
}

}  // namespace

std::optional<QKeyCombination> parseShortcut(const QString& text) {
    const QKeySequence sequence =
        QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
    return sequence[0];
}

std::optional<X11Chord> x11Chord(QKeyCombination chord) {
    const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return std::nullopt;
    const Qt::Key key = chord.key();
    X11Chord x;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        x.keysym = 'a' + (key - Qt::Key_A);
    else if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        x.keysym = key;  // Latin-1 keysyms are the characters themselves
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        x.keysym = kKeysymF1 + (key - Qt::Key_F1);
    else
        return std::nullopt;
    if (mods & Qt::ShiftModifier) x.modifiers |= kShift;
    if (mods & Qt::ControlModifier) x.modifiers |= kControl;
    if (mods & Qt::AltModifier) x.modifiers |= kMod1;
    if (mods & Qt::MetaModifier) x.modifiers |= kMod4;
    return x;
}

std::vector<unsigned int> lockVariants(unsigned int modifiers) {
    return {modifiers, modifiers | kLock, modifiers | kMod2, modifiers | kLock | kMod2};
}

QString portalTrigger(QKeyCombination chord) {
    return spelled(chord, {"CTRL+", "ALT+", "SHIFT+", "LOGO+"});
}

QString gnomeBinding(QKeyCombination chord) {
    return spelled(chord, {"<Control>", "<Alt>", "<Shift>", "<Super>"});
}

QString swayBinding(QKeyCombination chord) {
    return spelled(chord, {"Ctrl+", "Alt+", "Shift+", "Mod4+"});
}

QString shortcutText(QKeyCombination chord) {
    return QKeySequence(chord).toString(QKeySequence::PortableText);
}

QString triggerText(const QString& description) {
    static const QRegularExpression accelerator(
        QStringLiteral("((?:<[A-Za-z0-9_]+>)+)([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch match = accelerator.match(description);
    if (!match.hasMatch()) return description;
    Qt::KeyboardModifiers mods;
    static const QRegularExpression modifier(QStringLiteral("<([A-Za-z0-9_]+)>"));
    for (const QRegularExpressionMatch& m : modifier.globalMatch(match.captured(1))) {
        const QString name = m.captured(1).toLower();
        if (name == QLatin1String("control") || name == QLatin1String("primary") ||
            name == QLatin1String("ctrl") || name == QLatin1String("ctl"))
            mods |= Qt::ControlModifier;
        else if (name == QLatin1String("alt") || name == QLatin1String("mod1"))
            mods |= Qt::AltModifier;
        else if (name == QLatin1String("shift") || name == QLatin1String("shft"))
            mods |= Qt::ShiftModifier;
        else if (name == QLatin1String("super") || name == QLatin1String("mod4") ||
                 name == QLatin1String("meta"))
            mods |= Qt::MetaModifier;
        else
            return description;
    }
    const std::optional<Qt::Key> key = keyNamed(match.captured(2));
    if (!key) return description;
    return shortcutText(QKeyCombination(mods, *key));
}

}  // namespace desktop
