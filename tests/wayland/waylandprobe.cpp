// SPDX-License-Identifier: MIT
#include "wayland/waylandprobe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Every helper process is bounded: a wedged compositor fails the test, never hangs it.
constexpr int kProcessMs = 5000;
constexpr int kSettleMs = 300;

// Returns the program's standard output only after a normal exit with code 0; a timeout, a crash
// or another exit code gives nullopt. A successful run that prints nothing still gives a value, an
// empty one, so type(), swaymsg() and screenshot() can use has_value() as their success test.
std::optional<QByteArray> output(const QString& program, const QStringList& arguments,
                                 int timeoutMs = kProcessMs) {
    QProcess process;
    process.start(program, arguments);
    // With the event loop running: the clipboard's owner may be this very process.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        // Kills and reaps the process here, so that the QProcess is not destroyed while its
        // program still runs.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Searches depth first and returns the first match. Only a node with a "pid" counts as a window,
// so a workspace or container that happens to have the same name is passed over, though its
// children are still searched.
QJsonObject findView(const QJsonObject& node, const QString& name, qint64 pid) {
    const bool isView = node.contains(QLatin1String("pid"));
    if (isView &&
        (node.value(QLatin1String("name")).toString() == name ||
         node.value(QLatin1String("app_id")).toString() == name) &&
        (pid == 0 || node.value(QLatin1String("pid")).toInteger() == pid))
        return node;
    // Both lists are needed: sway keeps floating windows apart from tiled ones, and place() makes
    // its window float.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject found = findView(child.toObject(), name, pid);
            if (!found.isEmpty()) return found;
        }
    }
    // An empty object can stand for "not found" because a match has at least its "pid" key.
    return {};
}

// A missing key reads as 0, so an empty object gives an empty rectangle at 0, 0.
QRect rectOf(const QJsonObject& object) {
    return QRect(object.value(QLatin1String("x")).toInt(), object.value(QLatin1String("y")).toInt(),
                 object.value(QLatin1String("width")).toInt(),
                 object.value(QLatin1String("height")).toInt());
}

}  // namespace

WaylandProbe::WaylandProbe() : WaylandProbe(QStringLiteral(POINTER_DRIVER), {}) {}

WaylandProbe::WaylandProbe(const QString& driver, const QStringList& arguments) {
    m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_driver, &QProcess::readyReadStandardOutput, this, &WaylandProbe::readDriver);
    // An exit at any moment, even with code 0, counts as a failure and is never reset. It ends the
    // waits in isReady() and run() early instead of letting them reach their timeout.
    connect(&m_driver, &QProcess::finished, this, [this] { m_failed = true; });
    m_driver.start(driver, arguments);
}

WaylandProbe::~WaylandProbe() {
    // Answers that arrive during the waits below still reach readDriver(). With no steps left,
    // afterAnswer() returns at once and no further command of an abandoned run is sent.
    m_steps.clear();
    // A test that failed mid-drag must not leave the button held for the next one.
    if (m_buttonDown && m_driver.state() == QProcess::Running) {
        m_driver.write("release\n");
        m_driver.waitForBytesWritten(kProcessMs);
        m_driver.waitForReadyRead(kProcessMs);
    }
    m_driver.write("quit\n");
    m_driver.closeWriteChannel();
    if (!m_driver.waitForFinished(kProcessMs)) {
        m_driver.kill();
        m_driver.waitForFinished();
    }
}

// The wait ends on failure as well as on readiness, hence the second look at both flags. Once the
// driver is ready, later calls return without waiting.
bool WaylandProbe::isReady(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_ready || m_failed; }, timeoutMs) && m_ready &&
           !m_failed;
}

// Sends the first step and then only waits: readDriver(), afterAnswer() and next() carry the run
// on from the event loop. A call made while another run is under way, for example from a step's
// condition, is refused because m_steps is not empty. An empty list succeeds at once.
bool WaylandProbe::run(const std::vector<Step>& steps, int timeoutMs) {
    if (!isReady() || !m_steps.empty()) return false;
    m_steps = steps;
    m_next = 0;
    // A run that timed out can leave this true, and next() would then return without sending
    // anything.
    m_waiting = false;
    next();
    const bool done = QTest::qWaitFor(
        [this] { return m_failed || (m_next == m_steps.size() && !m_waiting); }, timeoutMs);
    if (!done) qWarning("WaylandProbe: pointer steps not done within %d ms", timeoutMs);
    // The wait also ends when the driver fails, so being done is not yet success.
    const bool ok = done && !m_failed;
    // Clearing the steps allows the next run and tells timers still pending from this one to stop.
    m_steps.clear();
    m_next = 0;
    return ok;
}

// Sends one command and leaves m_next on it; the index moves on only after the answer, the
// condition and the pause.
void WaylandProbe::next() {
    if (m_failed || m_waiting || m_next >= m_steps.size()) return;
    const QByteArray& command = m_steps[m_next].command;
    // Noted before the command is written, so the destructor releases the button even if the
    // answer to the press never came.
    if (command.startsWith("press")) m_buttonDown = true;
    if (command.startsWith("release")) m_buttonDown = false;
    m_waiting = true;
    m_driver.write(command + '\n');
}

// A read may end in the middle of a line or hold several. From "ok\nrea" the loop handles "ok" and
// keeps "rea" in m_buffer until its newline arrives. A line that is neither "ready..." nor "ok"
// fails the probe for good.
void WaylandProbe::readDriver() {
    m_buffer += m_driver.readAllStandardOutput();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.startsWith("ready")) {
            m_ready = true;
        } else if (line == "ok") {
            if (m_waiting) afterAnswer();
        } else {
            qWarning("pointer driver: %s", line.constData());
            m_failed = true;
        }
    }
}

// Takes a step from the driver's answer to the next command: first its condition, if it has one,
// then its pause, then next(). m_waiting stays true throughout, so run() does not return before
// the last step's pause is over.
void WaylandProbe::afterAnswer() {
    if (m_next >= m_steps.size()) return;  // a run that was given up
    // Copied, because the timers below can outlive m_steps, which run() clears on a timeout.
    const Step step = m_steps[m_next];
    const size_t index = m_next;
    auto proceed = [this, index, step] {
        // The index is compared again at each stage, so a callback whose step is over does
        // nothing.
        if (m_next != index || m_steps.empty()) return;
        QTimer::singleShot(step.pauseMs, this, [this, index] {
            if (m_next != index || m_steps.empty()) return;
            ++m_next;
            m_waiting = false;
            next();
        });
    };
    if (!step.until) {
        proceed();
        return;
    }
    // Polled from a timer, so it also runs inside a nested event loop such as QDrag::exec().
    auto* poll = new QTimer(this);
    poll->setInterval(5);
    // The condition has no time limit of its own. When run() gives up it clears the steps, and the
    // next tick then deletes this timer.
    connect(poll, &QTimer::timeout, this, [this, poll, index, step, proceed] {
        if (m_next != index || m_steps.empty()) {
            poll->deleteLater();
        } else if (step.until()) {
            poll->deleteLater();
            proceed();
        }
    });
    poll->start();
}

bool WaylandProbe::move(QPoint at) {
    return run({{QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()).toLatin1()}});
}

bool WaylandProbe::press() {
    return run({{"press"}});
}

bool WaylandProbe::release() {
    return run({{"release"}});
}

bool WaylandProbe::tap(int key) {
    return run({{QByteArray("key ") + QByteArray::number(key) + " 1", 30},
                {QByteArray("key ") + QByteArray::number(key) + " 0", 30}});
}

bool WaylandProbe::click(QPoint at) {
    return run({{QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()).toLatin1(), 50},
                {"press", 30},
                {"release", 30}});
}

// With how.pressed set, the drag is made of two runs and the button stays held between them;
// without it, everything from the first move to the release is a single run.
bool WaylandProbe::drag(QPoint from, QPoint to, const Drag& how) {
    auto moveTo = [](QPoint at) {
        return QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()).toLatin1();
    };
    std::vector<Step> steps{{moveTo(from), 100}, {"press", 100, how.pressed}};
    if (how.pressed) {
        // pressMs covers the whole first run, including the two pauses of 100 ms.
        if (!run(steps, how.pressMs)) {
            qWarning("WaylandProbe: the press at %d,%d did not reach its widget", from.x(),
                     from.y());
            run({{"release", 50}});
            return false;
        }
        steps.clear();
    }
    const int distance = QApplication::startDragDistance();
    // At least one step, which also keeps the division below from dividing by zero.
    const int count = std::max(how.steps, 1);
    for (int i = 1; i <= count; ++i) {
        // Multiplied before dividing, so the last point is exactly `to`. From 0, 0 to 100, 50 in
        // 10 steps, the third point is 30, 15.
        const QPoint at = from + (to - from) * i / count;
        Step step{moveTo(at), how.stepMs};
        // Past the drag distance the widget starts its drag; wait for it before moving on.
        if ((at - from).manhattanLength() > distance) step.until = how.started;
        steps.push_back(step);
    }
    steps.back().pauseMs = std::max(how.stepMs, 100);  // the target sees the last motion
    steps.push_back({"release", 50});
    return run(steps, 20000);
}

QJsonObject WaylandProbe::tree() {
    const auto json = output(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"),
                                                         QStringLiteral("get_tree")});
    return json ? QJsonDocument::fromJson(*json).object() : QJsonObject();
}

QJsonObject WaylandProbe::view(const QString& name, qint64 pid) {
    return findView(tree(), name, pid);
}

// sway gives window_rect relative to the container's rect, so the two are added: a rect at 100, 50
// with a window_rect at 0, 0 puts the content at 100, 50.
std::optional<QRect> WaylandProbe::windowGeometry(const QString& name, qint64 pid) {
    const QJsonObject node = view(name, pid);
    if (node.isEmpty()) return std::nullopt;
    const QRect outer = rectOf(node.value(QLatin1String("rect")).toObject());
    const QRect content = rectOf(node.value(QLatin1String("window_rect")).toObject());
    return content.translated(outer.topLeft());
}

// A window that is not found reads as not focused.
bool WaylandProbe::isFocused(const QString& name, qint64 pid) {
    return view(name, pid).value(QLatin1String("focused")).toBool();
}

// The "--" ends the options, so text that begins with a dash is typed and not parsed.
bool WaylandProbe::type(const QString& text) {
    // The pause lets the target learn the new keyboard's keymap before its first key.
    return output(QStringLiteral("wtype"),
                  {QStringLiteral("-s"), QStringLiteral("200"), QStringLiteral("--"), text})
        .has_value();
}

bool WaylandProbe::swaymsg(const QStringList& arguments) {
    return output(QStringLiteral("swaymsg"), arguments).has_value();
}

// Waits for the window to appear in the tree, sends one command, then waits until the tree shows
// the wanted geometry. timeoutMs applies to each of the two waits, so a call can take about twice
// as long.
bool WaylandProbe::place(const QString& name, const QRect& where, qint64 pid, int timeoutMs) {
    // Qt calls a window exposed when it is configured, before sway maps it.
    QJsonObject node;
    if (!QTest::qWaitFor(
            [&] {
                node = view(name, pid);
                return !node.isEmpty();
            },
            timeoutMs))
        return false;
    // By container id: titles such as faces are full of regular expression characters.
    QString command = QStringLiteral("[con_id=%1] floating enable")
                          .arg(node.value(QLatin1String("id")).toInteger());
    // With an empty size neither the resize is sent nor the size compared afterwards. The commas
    // keep all parts under the same con_id criterion.
    if (!where.size().isEmpty())
        command += QStringLiteral(", resize set %1 %2").arg(where.width()).arg(where.height());
    command += QStringLiteral(", move absolute position %1 %2").arg(where.x()).arg(where.y());
    if (!swaymsg({command})) return false;
    if (!QTest::qWaitFor(
            [&] {
                const auto now = windowGeometry(name, pid);
                return now && now->topLeft() == where.topLeft() &&
                       (where.size().isEmpty() || now->size() == where.size());
            },
            timeoutMs))
        return false;
    // The tree shows the new place before sway applies it: it waits up to 200 ms for the
    // client to draw the change, and a press in that time went astray.
    QTest::qWait(kSettleMs);
    return true;
}

// If several windows of this process share the title, the first one in the tree is taken.
bool WaylandProbe::place(const QWidget* window, const QRect& where, int timeoutMs) {
    return place(window->windowTitle(), where, QCoreApplication::applicationPid(), timeoutMs);
}

// Adds the point's place inside its window to the place sway reports. mapToGlobal() would not do,
// since a Wayland client is not told where its window is.
std::optional<QPoint> WaylandProbe::onOutput(const QWidget* widget, QPoint local) {
    const QWidget* top = widget->window();
    const auto geometry = windowGeometry(top->windowTitle(), QCoreApplication::applicationPid());
    if (!geometry) return std::nullopt;
    return geometry->topLeft() + widget->mapTo(top, local);
}

std::optional<QPoint> WaylandProbe::centreOnOutput(const QWidget* widget) {
    return onOutput(widget, widget->rect().center());
}

// Empty text and no text differ: a successful wl-paste without output gives an empty string, a
// failed or late one gives nullopt. --no-newline keeps wl-paste from adding a line end that was
// never copied.
std::optional<QString> WaylandProbe::clipboard(int timeoutMs) {
    const auto text = output(QStringLiteral("wl-paste"),
                             {QStringLiteral("--no-newline"), QStringLiteral("--type"),
                              QStringLiteral("text/plain;charset=utf-8")},
                             timeoutMs);
    if (!text) return std::nullopt;
    return QString::fromUtf8(*text);
}

bool WaylandProbe::screenshot(const QString& path) {
    return output(QStringLiteral("grim"), {path}, 10000).has_value();
}
