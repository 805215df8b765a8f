import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// A floating panel 288 px wide, 4 px under its trigger and centred on it.
// Declare it inside the trigger.
T.Popup {
    id: control
    readonly property PopupTracker tracker: PopupTracker { popup: control }

    x: ((parent ? parent.width : 0) - width) / 2
    y: (parent ? parent.height : 0) + 4
    width: 288
    margins: 8
    padding: 16
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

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
