// SPDX-License-Identifier: MIT
// The tests list and place windows through org.gnome.Shell.Eval, which only unsafe mode
// answers; a session starts in the overview, which would hide every window from them.
const Main = imports.ui.main;

class PicoranTests {
    enable() {
        global.context.unsafe_mode = true;
        const ready = () => {
            Main.overview.hide();
            global.picoranTestsReady = true;
        };
        if (Main.layoutManager._startingUp)
            Main.layoutManager.connect('startup-complete', ready);
        else
            ready();
    }

    disable() {}
}

function init() {
    return new PicoranTests();
}
