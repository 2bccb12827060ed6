// SPDX-License-Identifier: MIT
// The same as ../gnome-extension, as a module: the form GNOME 45 and later load.
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class PicoranTests extends Extension {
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
