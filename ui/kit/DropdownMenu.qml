import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// Drop-down menu, 4 px from its trigger. Declare it inside the trigger;
// `align` places it at the trigger's "start", "end" or "center".
// Entries are DropdownMenuItem and DropdownMenuSeparator.
T.Menu {
    id: control

    property string align: "start"
    property int minimumWidth: 128
    // The entry whose action runs once the menu has closed.
    property T.MenuItem pendingItem: null
    readonly property PopupTracker tracker: PopupTracker { popup: control }

    x: align === "end" ? (parent ? parent.width : 0) - width
       : align === "center" ? ((parent ? parent.width : 0) - width) / 2 : 0
    y: (parent ? parent.height : 0) + 4
    margins: 8
    padding: 4
    implicitWidth: Math.max(minimumWidth, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    focus: true

    onClosed: {
        const item = control.pendingItem;
        control.pendingItem = null;
        if (item)
            item.activated();
    }

    delegate: DropdownMenuItem {}

    contentItem: ListView {
        implicitWidth: {
            let w = 0;
            for (let i = 0; i < count; ++i) {
                const it = control.itemAt(i);
                if (it)
                    w = Math.max(w, it.implicitWidth);
            }
            return w;
        }
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight > height : false
        clip: true
        currentIndex: control.currentIndex
    }

    background: Rectangle {
        radius: Theme.radiusMd
        color: Theme.popover
        border.width: 1
        border.color: Theme.border
        antialiasing: true
        Shadow {
            z: -1
            anchors.fill: parent
            layers: Theme.shadowMd
            radius: Theme.radiusMd
        }
    }
}
