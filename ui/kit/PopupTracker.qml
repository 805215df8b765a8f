import QtQuick
import QtQuick.Templates as T

// Registers its popup with Overlays while it is open.
QtObject {
    id: tracker
    required property T.Popup popup
    property bool counted: false

    function sync() {
        const open = popup !== null && popup.opened;
        if (open === counted)
            return;
        counted = open;
        if (open)
            Overlays.opened();
        else
            Overlays.closed();
    }

    readonly property Connections watcher: Connections {
        target: tracker.popup
        function onOpenedChanged() { tracker.sync(); }
    }

    Component.onDestruction: if (counted) Overlays.closed()
}
