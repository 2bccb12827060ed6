// SPDX-License-Identifier: MIT
// A paste target for the X11 tests and the benchmark: one text field filling a window.
// Prints "ready <window id>" once shown, then "got:<text>" for every text that arrives, and
// clears the field so that each line is one paste. With --no-focus the window refuses the
// keyboard focus (input hint false); --title TEXT names the window, --at X,Y places it;
// --password makes the field a password field, --no-drops makes the window take no drops;
// --stamp prints "at:<ns>" before each "got:" line, the moment the text changed on the
// monotonic clock, for a benchmark that times the arrival in the field itself.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool noFocus = arguments.contains(QStringLiteral("--no-focus"));
    auto option = [&arguments](const char* name, const QString& fallback) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    const QStringList place = option("--at", QStringLiteral("100,100")).split(QLatin1Char(','));
    QWidget window;
    window.setWindowTitle(option("--title", QStringLiteral("paste target")));
    if (noFocus) window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    auto* field = new QLineEdit(&window);
    if (arguments.contains(QStringLiteral("--password"))) field->setEchoMode(QLineEdit::Password);
    if (arguments.contains(QStringLiteral("--no-drops"))) field->setAcceptDrops(false);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    window.resize(400, 120);
    window.move(place.value(0).toInt(), place.value(1).toInt());
    const bool stamp = arguments.contains(QStringLiteral("--stamp"));
    QObject::connect(field, &QLineEdit::textChanged, field, [field, stamp](const QString& text) {
        if (text.isEmpty()) return;
        if (stamp) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("at:%lld\n", now.tv_sec * 1'000'000'000LL + now.tv_nsec);
        }
        std::printf("got:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        QTimer::singleShot(0, field, &QLineEdit::clear);
    });
    window.show();
    field->setFocus();
    QTimer::singleShot(0, &window, [&window] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
