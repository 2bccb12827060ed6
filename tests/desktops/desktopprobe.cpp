// SPDX-License-Identifier: MIT
#include "desktops/desktopprobe.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "wayland/waylandprobe.h"

namespace desktops {

namespace {

// Finds, moves and activates windows in a live GNOME or KDE session, and works the pointer there
// through a WaylandProbe. Queries run as JavaScript inside the compositor: GNOME's answer comes
// back over D-Bus, KWin's through its log, and both give the same JSON rows, so listed() hides the
// difference from its callers. Placing and focusing are confirmed by polling the window list,
// because the desktop may act late or on its own. PICORAN_DESKTOP chooses the desktop, and on KDE
// PICORAN_DESKTOP_LOG must name the compositor's log. Buttons in GNOME's dialogs are located by
// colour in a screenshot.
constexpr int kCallMs = 5000;
// How long place() lets a window rest before it checks the position a second time.
constexpr int kSettleMs = 300;

// Text that is not a JSON array gives an empty array, so callers see no rows rather than an error.
QJsonArray rowsOf(const QByteArray& json) {
    return QJsonDocument::fromJson(json).array();
}

// The order is a contract with kGnomeList and kKdeList: 0 title, 1 to 4 content rectangle, 5
// process, 6 application, 7 focus, 8 to 11 frame. A change in one of the three has to be made in
// the others.
Window windowOf(const QJsonArray& row, QRect* frame) {
    Window w;
    w.title = row.at(0).toString();
    w.rect = QRect(row.at(1).toInt(), row.at(2).toInt(), row.at(3).toInt(), row.at(4).toInt());
    w.pid = row.at(5).toInteger();
    w.appId = row.at(6).toString();
    w.focused = row.at(7).toBool();
    if (frame)
        *frame =
            QRect(row.at(8).toInt(), row.at(9).toInt(), row.at(10).toInt(), row.at(11).toInt());
    return w;
}

// GNOME: the shell evaluates a script (our test extension allows it) and answers with JSON.
std::optional<QByteArray> shellEval(const QString& script) {
    QDBusInterface shell(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                         QStringLiteral("org.gnome.Shell"));
    shell.setTimeout(kCallMs);
    const QDBusMessage answer = shell.call(QStringLiteral("Eval"), script);
    const QList<QVariant> args = answer.arguments();
    // Eval replies with a success flag and the value. A script that throws still gets a normal
    // reply, with the flag false, so the message type alone does not tell.
    if (answer.type() != QDBusMessage::ReplyMessage || args.size() != 2 || !args[0].toBool()) {
        qWarning("the shell did not evaluate a script: %s", qPrintable(answer.errorMessage()));
        return std::nullopt;
    }
    // Eval hands back the value as JSON: a string of JSON is JSON twice over.
    const QJsonDocument outer = QJsonDocument::fromJson("[" + args[1].toString().toUtf8() + "]");
    // The brackets turn a bare JSON string into an array that fromJson can parse. A script that
    // returns '1' arrives as "1" in quotes, becomes ["1"] and comes out as the byte 1. Scripts
    // must return a string: any other value would come out empty.
    return outer.array().at(0).toString().toUtf8();
}

// KDE: a KWin script prints its answer, tagged, into the compositor's log.
std::optional<QByteArray> kwinScript(const QString& body) {
    static int serial = 0;
    // Process and serial make the tag new for every call, so late output of an earlier script is
    // not taken for this one's. The third call of process 412 has picorantests412x3: as its tag.
    const QString tag =
        QStringLiteral("picorantests%1x%2:").arg(QCoreApplication::applicationPid()).arg(++serial);
    // Must outlive the script's loading and running: the folder and the script in it are deleted
    // when this function returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("script.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    // Plasma 6 calls them windows where Plasma 5 called them clients.
    file.write(
        QStringLiteral("var TAG = \"%1\";\n"
                       "var windows = workspace.windowList ? workspace.windowList() : "
                       "workspace.clientList();\n"
                       "var plasma6 = workspace.activeWindow !== undefined;\n"
                       "function activeWindow() { return plasma6 ? workspace.activeWindow : "
                       "workspace.activeClient; }\n"
                       "function activate(c) { if (plasma6) workspace.activeWindow = c; else "
                       "workspace.activeClient = c; }\n"
                       "%2\nprint(TAG + \"END\");\n")
            .arg(tag, body)
            .toUtf8());
    // Flushes the script to disk before KWin is asked to read it.
    file.close();
    QFile log(qEnvironmentVariable("PICORAN_DESKTOP_LOG"));
    if (!log.open(QIODevice::ReadOnly)) return std::nullopt;
    // Done before the script is loaded: from here on the log yields new lines only, and no line of
    // the answer can be missed.
    log.seek(log.size());

    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"));
    scripting.setTimeout(kCallMs);
    // The tag without its colon also serves as the plugin name, so KWin sees a new script for each
    // call.
    const QString plugin = tag.chopped(1);
    const QDBusReply<int> id = scripting.call(QStringLiteral("loadScript"), path, plugin);
    if (!id.isValid()) return std::nullopt;
    // Plasma 5 puts a loaded script at /N, Plasma 6 at /Scripting/ScriptN.
    QString scriptPath;
    // Tells whether a method was answered. A path that does not exist gives an error reply, which
    // lets the loop below try the other one.
    const auto call = [&](const QString& path, const QString& method) {
        const QDBusMessage answer = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path,
                                           QStringLiteral("org.kde.kwin.Script"), method),
            QDBus::Block, kCallMs);
        return answer.type() == QDBusMessage::ReplyMessage;
    };
    for (const QString& path : {QStringLiteral("/%1").arg(id.value()),
                                QStringLiteral("/Scripting/Script%1").arg(id.value())}) {
        if (call(path, QStringLiteral("run"))) {
            // Remembered so that stop goes to the same object that accepted run.
            scriptPath = path;
            break;
        }
    }
    if (scriptPath.isEmpty()) return std::nullopt;

    // Builds one JSON array from the printed lines: [1,2] and [3,4] become [[1,2],[3,4]], and no
    // lines at all become [].
    QByteArray rows = "[";
    bool done = false;
    QByteArray pending;
    (void)QTest::qWaitFor(
        [&] {
            // A read may end in the middle of a line; the rest stays in pending until its newline
            // arrives.
            pending += log.readAll();
            qsizetype end;
            while (!done && (end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                // Searched for anywhere in the line, since the log may put a prefix before what
                // the script prints. Lines without the tag belong to others and are skipped.
                const qsizetype at = line.indexOf(tag.toUtf8());
                if (at < 0) continue;
                const QByteArray value = line.mid(at + tag.size());
                if (value == "END") {
                    done = true;
                } else {
                    // A size of 1 is just the opening bracket, so the first row gets no comma.
                    if (rows.size() > 1) rows += ',';
                    rows += value;
                }
            }
            return done;
        },
        kCallMs);
    // Stopped after a timeout as well, so that the script does not stay behind in the compositor.
    call(scriptPath, QStringLiteral("stop"));
    // Rows without the END line may be incomplete, and are dropped rather than returned as the
    // whole list.
    if (!done) return std::nullopt;
    return rows + "]";
}

// GNOME lists a window before its first frame and places it when that comes: only the windows
// shown count.
constexpr char kGnomeList[] =
    "JSON.stringify(global.get_window_actors().filter(a => a.is_mapped()).map(a => {"
    " const w = a.meta_window;"
    " const r = w.get_frame_rect(); return [w.get_title() || '', r.x, r.y, r.width, r.height,"
    " w.get_pid(), w.get_gtk_application_id() || w.get_wm_class() || '', w.has_focus(),"
    " r.x, r.y, r.width, r.height]; }))";
// Prints one row per window, where the GNOME script returns them together. The content rectangle
// comes first and the frame last; they differ by the decoration KWin draws, and are the same where
// clientGeometry is missing.
constexpr char kKdeList[] =
    "var cs = windows; for (var i = 0; i < cs.length; i++) { var c = cs[i];"
    " var g = c.clientGeometry || c.frameGeometry; var f = c.frameGeometry;"
    " print(TAG + JSON.stringify([c.caption, g.x, g.y, g.width, g.height, c.pid,"
    " String(c.resourceClass), c == activeWindow(), f.x, f.y, f.width, f.height])); }";

// Each window with its frame. A failed query and a desktop without windows both give an empty
// list, so callers that need certainty poll.
std::vector<std::pair<Window, QRect>> listed() {
    std::vector<std::pair<Window, QRect>> all;
    const auto json = current() == Desktop::Gnome ? shellEval(QString::fromLatin1(kGnomeList))
                                                  : kwinScript(QString::fromLatin1(kKdeList));
    if (!json) return all;
    for (const QJsonValue row : rowsOf(*json)) {
        QRect frame;
        Window w = windowOf(row.toArray(), &frame);
        all.emplace_back(std::move(w), frame);
    }
    return all;
}

// Moves the frames of all windows with this title, keeping their size; a pid of 0 accepts any
// process. True means that the script ran, not that a window matched or moved, so place() checks
// the result itself.
bool moveFrames(const QString& title, QPoint at, qint64 pid) {
    // Written as a JSON array so that quotes and backslashes in the title are escaped; the scripts
    // take element 0 back out.
    const QString which = QString::fromUtf8(QJsonDocument(QJsonArray{title}).toJson());
    if (current() == Desktop::Gnome) {
        return shellEval(QStringLiteral("(() => { const [t] = %1; for (const a of "
                                        "global.get_window_actors()) { const w = a.meta_window;"
                                        " if (w.get_title() === t && (%2 === 0 || w.get_pid() "
                                        "=== %2)) w.move_frame(true, %3, %4); } return '1'; })()")
                             .arg(which)
                             .arg(pid)
                             .arg(at.x())
                             .arg(at.y()))
            .has_value();
    }
    return kwinScript(QStringLiteral("var t = %1[0]; var cs = windows; for (var i "
                                     "= 0; i < cs.length; i++) { var c = cs[i]; if (c.caption "
                                     "== t && (%2 == 0 || c.pid == %2)) { var g = "
                                     "c.frameGeometry; c.frameGeometry = {x: %3, y: %4, width: "
                                     "g.width, height: g.height}; } }")
                          .arg(which)
                          .arg(pid)
                          .arg(at.x())
                          .arg(at.y()))
        .has_value();
}

// Asks GNOME Shell for the whole screen, without the pointer and without the flash. The picture is
// loaded before return, because the temporary folder goes away with the function.
std::optional<QImage> screenshot() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dialog.png"));
    QDBusInterface shot(QStringLiteral("org.gnome.Shell"),
                        QStringLiteral("/org/gnome/Shell/Screenshot"),
                        QStringLiteral("org.gnome.Shell.Screenshot"));
    shot.setTimeout(kCallMs);
    const QDBusMessage answer = shot.call(QStringLiteral("Screenshot"), false, false, path);
    if (answer.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    QImage image(path);
    if (image.isNull()) return std::nullopt;
    return image;
}

// The suggested button of a GNOME dialog (Share, Add) is its strong blue one, in the header:
// its middle, or nothing while it is pale (Share, until the switch is on).
std::optional<QPoint> blueButton(const QRect& dialog) {
    const std::optional<QImage> image = screenshot();
    if (!image) return std::nullopt;
    // The top 48 pixels of the dialog, cut to the picture so that pixelColor is not asked for a
    // point outside it.
    const QRect header = QRect(dialog.topLeft(), QSize(dialog.width(), 48)) & image->rect();
    QRect blue;
    for (int y = header.top(); y <= header.bottom(); ++y) {
        for (int x = header.left(); x <= header.right(); ++x) {
            const QColor c = image->pixelColor(x, y);
            // A strong blue such as 53, 132, 228 passes, while a pale one such as 200, 220, 250
            // fails on its red. The rectangle grows to hold every pixel that passes.
            if (c.red() < 110 && c.blue() > 180) blue |= QRect(x, y, 1, 1);
        }
    }
    // Leaves out stray blue pixels, such as the edges of a letter or an icon.
    if (blue.width() < 20 || blue.height() < 10) return std::nullopt;
    return blue.center();
}

// A switch that is off is a light grey pill at the right of its row, below the header: the
// rows where such grey runs switch-wide (a row's border runs far wider, text breaks it up).
std::optional<QPoint> offSwitch(const QRect& dialog) {
    const std::optional<QImage> image = screenshot();
    if (!image) return std::nullopt;
    // For a dialog at 100, 50 of 400 by 500 this is x 349 to 498 and y 98 to 549: the right edge,
    // below the header.
    const QRect right =
        QRect(dialog.right() - 150, dialog.top() + 48, 150, dialog.height() - 48) & image->rect();
    // Grey means three nearly equal channels, and light means a red of 200 to 232, which leaves
    // out a white background.
    const auto grey = [&](int x, int y) {
        const QColor c = image->pixelColor(x, y);
        return c.red() >= 200 && c.red() <= 232 && qAbs(c.red() - c.blue()) <= 4 &&
               qAbs(c.red() - c.green()) <= 4;
    };
    QRect pill;
    for (int y = right.top(); y <= right.bottom(); ++y) {
        // The body advances x itself: by one pixel over other colours, and past the whole run over
        // grey.
        for (int x = right.left(); x <= right.right();) {
            if (!grey(x, y)) {
                ++x;
                continue;
            }
            // The run covers from up to, but not including, x: from 400 to 440 it is 40 wide and
            // counts as part of a switch, while a border of 300 does not.
            const int from = x;
            while (x <= right.right() && grey(x, y)) ++x;
            if (x - from >= 20 && x - from <= 80) pill |= QRect(from, y, x - from, 1);
        }
        // The first switch only: rows below may hold others.
        if (pill.isValid() && y > pill.bottom() + 4) break;
    }
    // Fewer than 10 rows are a thin line or a speck, not a switch.
    if (pill.height() < 10) return std::nullopt;
    return pill.center();
}

// The first listed window whose application id contains the text, so a prefix or suffix added by
// the desktop does not matter.
std::optional<QRect> dialogOf(const QString& appId) {
    for (const Window& w : windows())
        if (w.appId.contains(appId)) return w.rect;
    return std::nullopt;
}

// Listed first at 0, 0 with no size: only a place that holds still is taken.
std::optional<QRect> waitForDialog(const QString& appId, int timeoutMs) {
    std::optional<QRect> dialog, before;
    (void)QTest::qWaitFor(
        [&] {
            const std::optional<QRect> now = dialogOf(appId);
            // Two polls in a row have to agree. With 0,0 0x0, then 300,200 450x500, then the same
            // again, the third poll is the one that sets the dialog.
            if (now && now->width() > 100 && now->height() > 100 && now == before) dialog = now;
            before = now;
            return dialog.has_value();
        },
        timeoutMs);
    if (!dialog && before)
        qWarning("the dialog of %s never held still (last seen: %d,%d %dx%d)", qPrintable(appId),
                 before->x(), before->y(), before->width(), before->height());
    else if (!dialog)
        qWarning("no dialog of %s came", qPrintable(appId));
    return dialog;
}

// Whether a widget has had a left press since this was made.
class PressSeen final : public QObject {
  public:
    // A filter on the application sees events before the object they are meant for, so a press is
    // noted even if the widget then ignores it.
    explicit PressSeen(const QWidget* widget) : m_widget(widget) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PressSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool seen() const { return m_seen; }
    /** What of this process had a press instead, for a failure's message. */
    QString elsewhere() const { return m_elsewhere; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type is checked first, because the cast holds for mouse events only.
        if (event->type() != QEvent::MouseButtonPress ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // Qt also delivers a press to the native QWindow; that is no widget and is left out, so
        // the message names a widget. If several others had one, the last is kept.
        if (watched == m_widget)
            m_seen = true;
        else if (watched->isWidgetType())
            m_elsewhere = QString::fromLatin1(watched->metaObject()->className()) +
                          QLatin1Char(' ') + watched->objectName();
        // The filter just watches: the event goes on to its receiver.
        return false;
    }

  private:
    // Becomes null if the widget is deleted, so a new object at the same address is not mistaken
    // for it.
    QPointer<const QWidget> m_widget;
    bool m_seen = false;
    QString m_elsewhere;
};

// The window (title and process) whose actor the shell would give a press at this point.
std::optional<std::pair<QString, qint64>> windowAt(QPoint at) {
    // The actor found may be a part inside a window, so the script climbs the parents until one
    // has a meta_window. On the bare desktop there is none, and the answer is an empty array.
    const auto json =
        shellEval(QStringLiteral("(() => { let a = global.stage.get_actor_at_pos(1, %1, %2);"
                                 " while (a && !a.meta_window) a = a.get_parent();"
                                 " return JSON.stringify(a ? [a.meta_window.get_title() || '',"
                                 " a.meta_window.get_pid()] : []); })()")
                      .arg(at.x())
                      .arg(at.y()));
    if (!json) return std::nullopt;
    const QJsonArray row = rowsOf(*json);
    // No window at the point and a failed query look the same to the caller: neither is the
    // expected window.
    if (row.size() != 2) return std::nullopt;
    return std::pair(row.at(0).toString(), row.at(1).toInteger());
}

// What the shell would give a press at this point: a window's actor, or something of its
// own drawn over the windows.
QString actorAt(QPoint at) {
    // Used for messages only. String() turns the actor into text first, since shellEval can pass
    // on nothing but strings.
    const auto json =
        shellEval(QStringLiteral("JSON.stringify(String(global.stage.get_actor_at_pos(1, %1, %2)))")
                      .arg(at.x())
                      .arg(at.y()));
    return json ? QString::fromUtf8(*json) : QStringLiteral("(no answer)");
}

}  // namespace

// Any value other than kde, or none at all, counts as GNOME.
Desktop current() {
    return qEnvironmentVariable("PICORAN_DESKTOP") == QLatin1String("kde") ? Desktop::Kde
                                                                           : Desktop::Gnome;
}

QString name() {
    return current() == Desktop::Gnome ? QStringLiteral("GNOME") : QStringLiteral("KDE");
}

std::vector<Window> windows() {
    std::vector<Window> all;
    for (auto& [w, frame] : listed()) all.push_back(std::move(w));
    return all;
}

QString windowsText() {
    QStringList lines;
    for (const Window& w : windows())
        lines << QStringLiteral("%1 (%2, pid %3%4) at %5,%6 %7x%8")
                     .arg(w.title, w.appId)
                     .arg(w.pid)
                     .arg(w.focused ? QStringLiteral(", focused") : QString())
                     .arg(w.rect.x())
                     .arg(w.rect.y())
                     .arg(w.rect.width())
                     .arg(w.rect.height());
    return lines.join(QLatin1Char('\n'));
}

// Asks the desktop anew on each poll and keeps a copy of the first window accepted. A failed query
// just counts as no match. The time is checked between polls, so a slow query can run past
// timeoutMs.
std::optional<Window> waitFor(const std::function<bool(const Window&)>& which, int timeoutMs) {
    std::optional<Window> found;
    (void)QTest::qWaitFor(
        [&] {
            for (const Window& w : windows()) {
                if (which(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// A pid of 0 accepts any process; among several matches the first listed wins.
std::optional<Window> window(const QString& title, qint64 pid) {
    for (const Window& w : windows())
        if (w.title == title && (pid == 0 || w.pid == pid)) return w;
    return std::nullopt;
}

// Gives a point to click inside a window that is one large field. At 100, 100 with 400 by 300 the
// centre is 299, 249; on GNOME the click goes 12 lower, to 299, 261, to make up for the title bar
// at the top.
std::optional<QPoint> placeField(const QString& title, QPoint at) {
    if (!place(title, at)) return std::nullopt;
    const auto w = window(title);
    if (!w) return std::nullopt;
    // On GNOME the window holds the title bar Qt draws.
    return w->rect.center() + QPoint(0, current() == Desktop::Gnome ? 12 : 0);
}

bool clickUntilFocused(WaylandProbe& hand, QPoint at, const QString& title) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!hand.click(at)) return false;
        // A click can come before the window is ready for it, so two seconds without focus lead to
        // another click, three in all.
        if (waitFor([&](const Window& w) { return w.title == title && w.focused; }, 2000))
            return true;
    }
    return false;
}

bool place(const QString& title, QPoint at, qint64 pid) {
    const auto there = [&] {
        // Compares the frame, which is what moveFrames sets. On KDE the content starts below the
        // title bar, so its corner would not equal the place asked for.
        for (const auto& [w, frame] : listed())
            if (w.title == title && (pid == 0 || w.pid == pid)) return frame.topLeft() == at;
        return false;
    };
    // Without this wait the moves below could run before the window is listed, and would have
    // nothing to move.
    if (!waitFor([&](const Window& w) { return w.title == title && (pid == 0 || w.pid == pid); }))
        return false;
    // A window just shown is still given its first place by the desktop, which may come
    // after ours: moved again until it stays.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!moveFrames(title, at, pid)) return false;
        if (QTest::qWaitFor(there, 500)) {
            // Being in place once is not enough: the desktop's own placement may come just after,
            // so the position must still hold after a pause.
            QTest::qWait(kSettleMs);
            if (there()) return true;
        }
    }
    return false;
}

// Matches both title and process, so a window of the same name in another program is left alone.
// As in moveFrames, true says that the script ran, not that the window has the focus.
bool activate(const QWidget* window) {
    const QString which =
        QString::fromUtf8(QJsonDocument(QJsonArray{window->windowTitle()}).toJson());
    const qint64 pid = QCoreApplication::applicationPid();
    if (current() == Desktop::Gnome)
        return shellEval(QStringLiteral("(() => { const [t] = %1; for (const a of "
                                        "global.get_window_actors()) { const w = a.meta_window;"
                                        " if (w.get_title() === t && w.get_pid() === %2) "
                                        "w.activate(global.get_current_time()); } return '1'; })()")
                             .arg(which)
                             .arg(pid))
            .has_value();
    // The activate() called in this script is the helper that kwinScript puts before every body,
    // which covers Plasma 5 and 6.
    return kwinScript(QStringLiteral("var t = %1[0]; var cs = windows; for (var i "
                                     "= 0; i < cs.length; i++) { var c = cs[i]; if (c.caption == "
                                     "t && c.pid == %2) activate(c); }")
                          .arg(which)
                          .arg(pid))
        .has_value();
}

bool place(const QWidget* window, QPoint at) {
    return place(window->windowTitle(), at, QCoreApplication::applicationPid());
}

// Wayland does not tell a program where its windows are, so the position comes from the desktop's
// list and is narrowed to the content Qt lays out.
std::optional<QPoint> onDesktop(const QWidget* widget, QPoint local) {
    const QWidget* top = widget->window();
    // Qt draws its own title bar where the desktop draws none (GNOME): it is in the window.
    const QMargins margins = top->windowHandle() ? top->windowHandle()->frameMargins() : QMargins();
    std::optional<QRect> content;
    for (const Window& w : windows()) {
        if (w.pid != QCoreApplication::applicationPid()) continue;
        // Qt 6.8's margins hold the shadow around its title bar too, which the desktop does
        // not count in the window: as wide on every side, it is what the sides have over.
        const int shadow = (margins.left() + margins.right() - (w.rect.width() - top->width())) / 2;
        // With margins of 10 at the sides and bottom and 40 on top, and a listed width equal to
        // the widget's 300, the shadow is (20 - 0) / 2 = 10. What is left to remove is 30 at the
        // top: a listed 300 by 230 gives 300 by 200 of content.
        const QRect inner =
            w.rect.marginsRemoved(margins - QMargins(shadow, shadow, shadow, shadow));
        // A different size means another window of this process, or one that is still being
        // resized.
        if (inner.size() != top->size()) continue;
        // The first window of the right size is kept unless a later one also has the title, which
        // settles it between windows of equal size.
        if (!content || w.title == top->windowTitle()) content = inner;
    }
    if (!content) return std::nullopt;
    return content->topLeft() + widget->mapTo(top, local);
}

std::optional<QPoint> centreOnDesktop(const QWidget* widget) {
    return onDesktop(widget, widget->rect().center());
}

// Presses on the widget and drags to the given point. placedAt must be the frame's corner as given
// to place(), since any other position counts as the desktop having moved the window.
bool dragFrom(WaylandProbe& hand, const QWidget* widget, QPoint placedAt, QPoint to,
              const std::function<bool()>& started) {
    const QWidget* top = widget->window();
    const qint64 pid = QCoreApplication::applicationPid();
    const auto frame = [&]() -> std::optional<QRect> {
        for (const auto& [w, f] : listed())
            if (w.title == top->windowTitle() && w.pid == pid) return f;
        return std::nullopt;
    };
    // The second round is for one case only: the window moved away under the press. Other failures
    // return at once with a message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Pressed only once the desktop would give the press to our window.
        std::optional<QPoint> from;
        const bool ready = QTest::qWaitFor(
            [&] {
                const std::optional<QRect> now = frame();
                if (now && now->topLeft() != placedAt) {
                    qWarning("%s was moved to %d,%d: put back at %d,%d",
                             qPrintable(top->windowTitle()), now->x(), now->y(), placedAt.x(),
                             placedAt.y());
                    if (!place(top, placedAt)) return false;
                }
                // Worked out again on every poll, because the window may just have been put back.
                from = centreOnDesktop(widget);
                // On GNOME the shell must also name our window at this point, so a panel or
                // another window above it delays the press. KDE has no such check here.
                return from && (current() != Desktop::Gnome ||
                                windowAt(*from) == std::pair(top->windowTitle(), pid));
            },
            kCallMs * 2);
        if (!ready) {
            qWarning("%s is not where a press finds it (the shell shows %s there); windows:\n%s",
                     qPrintable(top->windowTitle()),
                     qPrintable(from ? actorAt(*from) : QStringLiteral("nothing")),
                     qPrintable(windowsText()));
            return false;
        }
        // Made anew for each round and before the drag, so that a press from the round before does
        // not count.
        PressSeen press(widget);
        WaylandProbe::Drag how;
        how.started = started;
        how.pressed = [&press] { return press.seen(); };
        // from has a value here, because ready is true only when the last poll set it.
        if (hand.drag(*from, to, how)) return true;
        const std::optional<QRect> now = frame();
        // No press seen and a frame that is no longer at placedAt: the window left before the
        // button went down.
        if (!press.seen() && now && now->topLeft() != placedAt && current() == Desktop::Gnome) {
            // Moved under the press: held on the bare desktop, it opened the background menu,
            // which would take the next press.
            qWarning(
                "%s was moved to %d,%d during the press: the shell's menus closed, pressed "
                "again",
                qPrintable(top->windowTitle()), now->x(), now->y());
            (void)shellEval(
                QStringLiteral("(() => { for (const m of Main.layoutManager._bgManagers) "
                               "m.backgroundActor._backgroundMenu?.close(); return '1'; })()"));
            continue;
        }
        // Read before the message is built; -1, -1 there means that the desktop gave no answer.
        const std::optional<QPoint> at = pointer();
        qWarning(
            "no drag from %d,%d (the pointer is at %d,%d): %s; the shell shows %s there; "
            "windows:\n%s",
            from->x(), from->y(), at ? at->x() : -1, at ? at->y() : -1,
            qPrintable(press.seen() ? QStringLiteral("pressed, yet no drag started")
                       : press.elsewhere().isEmpty()
                           ? QStringLiteral("nothing of ours was pressed")
                           : press.elsewhere() + QStringLiteral(" was pressed instead")),
            qPrintable(actorAt(*from)), qPrintable(windowsText()));
        return false;
    }
    return false;
}

std::optional<QPoint> pointer() {
    const auto json =
        current() == Desktop::Gnome
            ? shellEval(QStringLiteral("JSON.stringify(global.get_pointer())"))
            : kwinScript(QStringLiteral("print(TAG + JSON.stringify([workspace.cursorPos.x, "
                                        "workspace.cursorPos.y]));"));
    if (!json) return std::nullopt;
    // GNOME answers with x, y and the modifier state in one flat array; KWin's printed row comes
    // wrapped in the outer array that kwinScript adds, as in [[640,400]].
    QJsonArray at = QJsonDocument::fromJson(*json).array();
    if (current() == Desktop::Kde) at = at.at(0).toArray();  // one printed row
    if (at.size() < 2) return std::nullopt;
    return QPoint(at.at(0).toInt(), at.at(1).toInt());
}

// Starts the input driver for this desktop and brings the pointer to a known corner. The probe is
// returned even when it is not ready or the pointer did not arrive, so callers have to check
// isReady().
std::unique_ptr<WaylandProbe> hand() {
    auto made =
        current() == Desktop::Gnome
            ? std::make_unique<WaylandProbe>(QStringLiteral(PYTHON),
                                             QStringList{QStringLiteral(GNOME_INPUT_DRIVER)})
            : std::make_unique<WaylandProbe>(QStringLiteral(KWIN_INPUT_DRIVER), QStringList());
    if (!made->isReady()) return made;
    const QPoint corner(1270, 1010);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Alternates between 1270 and 1269, so that each try is a real movement even if the
        // pointer already stands at the corner.
        const QPoint to = corner - QPoint(attempt % 2, 0);
        if (!made->move(to)) break;
        // The first movements may be lost while the compositor takes up the new device, so the
        // desktop itself is asked where the pointer is.
        if (QTest::qWaitFor([&] { return pointer() == to; }, 250)) break;
    }
    return made;
}

// Answers GNOME's consent dialog: turns on the switch if Share is still pale, clicks Share, and
// takes the dialog's disappearance as success. The rectangle is read once, so the dialog has to
// stay in place during the attempts.
bool allowRemoteInput(WaylandProbe& hand, int timeoutMs) {
    if (current() == Desktop::Kde) return true;  // KWin lets programs of the host type
    const QString portal = QStringLiteral("xdg-desktop-portal");
    const std::optional<QRect> dialog = waitForDialog(portal, timeoutMs);
    if (!dialog) return false;
    // The switch that allows remote interaction is the first one; GNOME 48 puts a check
    // box above it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A blue Share means that the switch is already on; clicking the switch again would turn
        // it off.
        std::optional<QPoint> share = blueButton(*dialog);
        if (!share) {
            const std::optional<QPoint> toggle = offSwitch(*dialog);
            if (!toggle) {
                qWarning("the consent dialog at %d,%d shows no switch", dialog->x(), dialog->y());
                return false;
            }
            if (!hand.click(*toggle)) return false;
            (void)QTest::qWaitFor([&] { return (share = blueButton(*dialog)).has_value(); }, 2000);
        }
        // The switch did not take the click in time: the next round looks at the dialog afresh.
        if (!share) continue;
        if (!hand.click(*share)) return false;
        if (QTest::qWaitFor([&] { return !dialogOf(portal); }, 3000)) return true;
    }
    qWarning("the consent dialog did not take the answer");
    return false;
}

bool installDesktopEntry(const QString& appId, const QString& exe) {
    // Where the session's portal looks, whatever this process's XDG_DATA_HOME.
    const QString folder = QDir::home().filePath(QStringLiteral(".local/share/applications"));
    if (!QDir().mkpath(folder)) return false;
    // QSaveFile puts the entry in place on commit, so a reader finds the whole file or none. The
    // name has to be the application id, by which the desktop finds the entry.
    QSaveFile entry(folder + QLatin1Char('/') + appId + QStringLiteral(".desktop"));
    if (!entry.open(QIODevice::WriteOnly)) return false;
    entry.write("[Desktop Entry]\nType=Application\nName=Picoran Kaomoji\nExec=");
    entry.write(QFile::encodeName(exe) + '\n');
    return entry.commit();
}

// Reads the version property of the portal's GlobalShortcuts interface. A portal without that
// interface answers with an error, so any normal reply means it is offered, whatever the version.
bool offersShortcuts() {
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.DBus.Properties"));
    portal.setTimeout(kCallMs);
    const QDBusMessage answer =
        portal.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                    QStringLiteral("version"));
    return answer.type() == QDBusMessage::ReplyMessage;
}

// Confirms the dialog of GNOME's settings that asks to add the shortcuts. Unlike the consent
// dialog it has no switch to turn on, so an Add button that is not blue ends the attempt.
bool addShortcuts(WaylandProbe& hand, int timeoutMs) {
    const QString settings = QStringLiteral("org.gnome.Settings.GlobalShortcutsProvider");
    const std::optional<QRect> dialog = waitForDialog(settings, timeoutMs);
    if (!dialog) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<QPoint> add = blueButton(*dialog);
        if (!add) {
            qWarning("the shortcuts dialog at %d,%d shows no Add button", dialog->x(), dialog->y());
            return false;
        }
        if (!hand.click(*add)) return false;
        // The dialog closing is the sign that Add was taken; if it is still there after three
        // seconds, the button is looked for and clicked again.
        if (QTest::qWaitFor([&] { return !dialogOf(settings); }, 3000)) return true;
    }
    qWarning("the shortcuts dialog did not take the Add");
    return false;
}

}  // namespace desktops
