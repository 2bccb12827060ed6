// SPDX-License-Identifier: MIT
// Qt before Xlib: its macros (Bool, Status, None) would break Qt's headers.
#include "desktop/x11/x11paster.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <QObject>
#include <QTimer>
#include <utility>

#include "desktop/x11/x11handles.h"
#include "desktop/x11/x11selections.h"

namespace desktop {

namespace {
// Source indication 2: the request comes from a pager-like tool acting for the user, so
// window managers honour it instead of treating it as a focus-stealing attempt.
constexpr long kSourcePager = 2;
}  // namespace

X11Paster::X11Paster(Display* display, PasteTiming timing)
    : m_display(display),
      m_timing(timing),
      m_root(DefaultRootWindow(display)),
      m_wmState(XInternAtom(display, "WM_STATE", False)),
      m_netActiveWindow(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      m_netClientListStacking(XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False)),
      m_netClientList(XInternAtom(display, "_NET_CLIENT_LIST", False)),
      m_netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
      m_utf8String(XInternAtom(display, "UTF8_STRING", False)),
      m_compoundText(XInternAtom(display, "COMPOUND_TEXT", False)) {}

/**
 * One paste under way: the focus, the modifiers, the selections, the keys, each a look at the
 * server from a timer, so that the event loop runs between two looks.
 */
class X11Paster::Run final : public QObject {
  public:
    Run(X11Paster& paster, std::optional<PasteTarget> target, QString face, bool keys, Done done,
        QObject* parent)
        : QObject(parent),
          m_paster(paster),
          m_target(target),
          m_face(std::move(face)),
          m_keys(keys),
          m_done(std::move(done)) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    ~Run() override {
        // Given up mid-chord (the program ends): no key stays down.
        for (const KeyStep& step : releasesOwed(m_steps, m_sent)) send(step);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void begin() { m_timer.start(0); }

  private:
    enum class Stage { Start, Focus, Modifiers, Selections, Keys };

    void later(int ms) { m_timer.start(ms); }
    void end(PasteOutcome outcome);
    void tick();
    void startFocus();
    void focusTick();
    void modifierTick();
    void selectionTick();
    void keysTick();
    void send(const KeyStep& step) {
        const KeyCode code = XKeysymToKeycode(m_paster.m_display, step.key.keysym);
        if (code == 0) return;
        // The paster is made only where XTest was found.
        xtest()->fakeKeyEvent(m_paster.m_display, code, step.press ? True : False, CurrentTime);
        XFlush(m_paster.m_display);
    }

    X11Paster& m_paster;
    std::optional<PasteTarget> m_target;
    QString m_face;
    bool m_keys;
    Done m_done;
    QTimer m_timer;
    Stage m_stage = Stage::Start;
    WaitClock::time_point m_stageStart;
    bool m_forced = false;
    bool m_acceptsForce = true;
    X11Selections::Hold m_hold;
    std::vector<KeyStep> m_steps;
    std::size_t m_sent = 0;
};

void X11Paster::Run::end(PasteOutcome outcome) {
    m_timer.stop();
    const Done done = std::exchange(m_done, nullptr);
    m_paster.m_run = nullptr;
    // Deleted from the event loop: this may be running inside its own timer's signal.
    deleteLater();
    m_paster.runNext();
    if (done) done(outcome);
}

void X11Paster::Run::tick() {
    switch (m_stage) {
        case Stage::Start:
            if (!m_target) {
                end(PasteOutcome::NoTarget);
                return;
            }
            startFocus();
            return;
        case Stage::Focus:
            focusTick();
            return;
        case Stage::Modifiers:
            modifierTick();
            return;
        case Stage::Selections:
            selectionTick();
            return;
        case Stage::Keys:
            keysTick();
            return;
    }
}

void X11Paster::Run::startFocus() {
    m_stage = Stage::Focus;
    m_stageStart = WaitClock::now();
    if (!m_paster.hasFocus(*m_target)) {
        if (m_target->managed) m_paster.activate(m_target->client);
        m_acceptsForce = m_paster.acceptsForcedFocus(m_target->client);
    }
    focusTick();
}

void X11Paster::Run::focusTick() {
    switch (focusStep(m_paster.hasFocus(*m_target), m_target->managed, m_forced, m_acceptsForce,
                      msSince(m_stageStart), m_paster.m_timing)) {
        case FocusStep::Paste:
            if (!m_keys) {
                end(PasteOutcome::Pasted);
                return;
            }
            m_stage = Stage::Modifiers;
            m_stageStart = WaitClock::now();
            modifierTick();
            return;
        case FocusStep::GiveUp:
            end(PasteOutcome::NoFocus);
            return;
        case FocusStep::ForceFocus:
            XSetInputFocus(m_paster.m_display, m_target->client, RevertToParent, CurrentTime);
            XFlush(m_paster.m_display);
            m_forced = true;
            later(m_paster.m_timing.pollMs);
            return;
        case FocusStep::Wait:
            later(m_paster.m_timing.pollMs);
            return;
    }
}

void X11Paster::Run::modifierTick() {
    switch (modifierStep(m_paster.anyModifierDown(), msSince(m_stageStart), m_paster.m_timing)) {
        case ModifierStep::Paste:
            m_stage = Stage::Selections;
            m_hold = {};
            selectionTick();
            return;
        case ModifierStep::GiveUp:
            end(PasteOutcome::ModifierHeld);
            return;
        case ModifierStep::Wait:
            later(m_paster.m_timing.pollMs);
            return;
    }
}

void X11Paster::Run::selectionTick() {
    const SelectionStep step =
        m_paster.m_selections ? m_paster.m_selections->look(m_face, m_hold) : SelectionStep::Paste;
    switch (step) {
        case SelectionStep::Paste:
            break;
        case SelectionStep::GiveUp:
            end(PasteOutcome::SelectionLost);
            return;
        case SelectionStep::Retake:
        case SelectionStep::Wait:
            later(m_paster.m_timing.pollMs);
            return;
    }
    // The event loop ran since the focus was seen: a window of ours shown meanwhile may have
    // taken it, and the keys must not go there.
    if (!m_paster.hasFocus(*m_target)) {
        end(PasteOutcome::NoFocus);
        return;
    }
    std::vector<KeyStep> steps = chordSteps(pasteChord(), m_paster.m_timing.keyHoldMs);
    for (const KeyStep& key : steps) {
        // A keymap without Insert: send nothing rather than half.
        if (XKeysymToKeycode(m_paster.m_display, key.key.keysym) == 0) {
            end(PasteOutcome::NoKeys);
            return;
        }
    }
    m_steps = std::move(steps);
    m_stage = Stage::Keys;
    keysTick();
}

void X11Paster::Run::keysTick() {
    while (m_sent < m_steps.size()) {
        const KeyStep& step = m_steps[m_sent];
        send(step);
        ++m_sent;
        // The key held a few milliseconds, from a timer: the event loop runs meanwhile.
        if (step.pauseMs > 0 && m_sent < m_steps.size()) {
            later(step.pauseMs);
            return;
        }
    }
    end(PasteOutcome::Pasted);
}

X11Paster::~X11Paster() {
    // A key it pressed is released by its end.
    delete m_run;
    m_run = nullptr;
    for (Run* waiting : std::exchange(m_waiting, {})) delete waiting;
}

void X11Paster::start(std::optional<PasteTarget> target, const QString& face, bool keys,
                      Done done) {
    m_waiting.push_back(new Run(*this, target, face, keys, std::move(done), &m_runs));
    if (!m_run) runNext();
}

void X11Paster::runNext() {
    if (m_run || m_waiting.empty()) return;
    m_run = m_waiting.front();
    m_waiting.pop_front();
    m_run->begin();
}

bool X11Paster::isBusy() const {
    return m_run != nullptr || !m_waiting.empty();
}

void X11Paster::paste(const QString& face, const std::vector<WindowId>& ownWindows, Done done) {
    // Where the user let go, whatever runs before it.
    start(choosePasteTarget(pointerChain(), ownWindows), face, true, std::move(done));
}

void X11Paster::focusAtPointer(const std::vector<WindowId>& ownWindows, Done done) {
    start(choosePasteTarget(pointerChain(), ownWindows), {}, false, std::move(done));
}

void X11Paster::pasteIntoTitled(const QString& prefix, const QString& face,
                                const std::vector<WindowId>& ownWindows, Done done) {
    const auto client = topmostTitled(clientTitles(), prefix, ownWindows);
    std::optional<PasteTarget> target;
    // Listed by the window manager, so it is managed; the pointer is over our palette.
    if (client) target = PasteTarget{*client, *client, true, false};
    start(target, face, true, std::move(done));
}

std::optional<WindowId> X11Paster::activeClient(const std::vector<WindowId>& ownWindows) const {
    std::optional<WindowId> client;
    const auto active = windowListProperty(m_display, m_root, m_netActiveWindow);
    if (active && !active->empty() && active->front() != None) {
        client = active->front();
    } else {
        // No window manager that says: the top-level window around the focus.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        if (focus == None || focus == PointerRoot) return std::nullopt;
        const std::vector<WindowId> chain = ancestry(m_display, focus);
        if (chain.size() < 2) return std::nullopt;  // the root itself
        client = chain[chain.size() - 2];
        for (WindowId id : chain) {
            if (hasProperty(m_display, id, m_wmState)) {
                client = id;
                break;
            }
        }
    }
    if (!client || *client == m_root) return std::nullopt;
    for (WindowId own : ownWindows)
        if (own == *client) return std::nullopt;
    return client;
}

void X11Paster::pasteIntoClient(WindowId client, const QString& face, Done done) {
    start(PasteTarget{client, client, true, false}, face, true, std::move(done));
}

std::vector<WindowNode> X11Paster::pointerChain() const {
    std::vector<WindowNode> chain{{m_root, false}};
    Window window = m_root;
    while (chain.size() < 256) {
        Window root = None;
        Window child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(m_display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
            return {};  // the pointer is on another screen
        }
        if (child == None) break;
        chain.push_back({child, false});
        window = child;
    }
    for (WindowNode& node : chain) node.hasWmState = hasProperty(m_display, node.id, m_wmState);
    return chain;
}

std::vector<ClientTitle> X11Paster::clientTitles() const {
    // The stacking list runs from the bottom to the top; a window manager without it still
    // lists its clients in the order they were mapped.
    auto ids = windowListProperty(m_display, m_root, m_netClientListStacking);
    if (!ids) ids = windowListProperty(m_display, m_root, m_netClientList);
    std::vector<ClientTitle> clients;
    for (WindowId id : ids.value_or(std::vector<WindowId>{})) {
        ClientTitle client{id, std::nullopt, std::nullopt, TitleEncoding::Latin1};
        Atom type = None;
        client.netWmName = byteProperty(m_display, id, m_netWmName, &type);
        if (client.netWmName && type != m_utf8String) client.netWmName.reset();
        client.wmName = byteProperty(m_display, id, XA_WM_NAME, &type);
        if (client.wmName && type == m_utf8String) {
            client.wmNameEncoding = TitleEncoding::Utf8;
        } else if (client.wmName && type == m_compoundText) {
            client.wmName = compoundToUtf8(*client.wmName);
            client.wmNameEncoding = TitleEncoding::Utf8;
        } else if (client.wmName && type != XA_STRING) {
            client.wmName.reset();
        }
        clients.push_back(std::move(client));
    }
    return clients;
}

std::optional<std::string> X11Paster::compoundToUtf8(const std::string& bytes) const {
    XTextProperty property{};
    property.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    property.encoding = m_compoundText;
    property.format = 8;
    property.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(m_display, &property, &list, &count) < Success || !list) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    if (count > 0 && list[0]) text = std::string(list[0]);
    XFreeStringList(list);
    return text;
}

bool X11Paster::hasFocus(const PasteTarget& target) const {
    const Window client = target.client;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == None) return false;
    if (focus == PointerRoot) return focusIsOn({}, target.underPointer, client);
    return focusIsOn(focus == client ? std::vector<WindowId>{focus} : ancestry(m_display, focus),
                     false, client);
}

// Input hint false means the client takes the focus itself when the window manager offers it
// (WM_TAKE_FOCUS), or never; forcing it would override the client's own choice.
bool X11Paster::acceptsForcedFocus(Window client) const {
    X11Memory<XWMHints> hints(XGetWMHints(m_display, client));
    return !hints || !(hints->flags & InputHint) || hints->input;
}

void X11Paster::activate(Window client) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = m_netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

bool X11Paster::anyModifierDown() const {
    X11ModifierMap map(XGetModifierMapping(m_display));
    std::vector<unsigned char> modifiers;
    if (map) modifiers.assign(map->modifiermap, map->modifiermap + 8 * map->max_keypermod);
    std::array<char, 32> keymap{};
    XQueryKeymap(m_display, keymap.data());
    return anyKeyDown(keymap, modifiers);
}

}  // namespace desktop
