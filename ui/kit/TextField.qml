import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// Single-line text field. `invalid` draws the destructive mark.
T.TextField {
    id: control

    property bool invalid: false

    implicitWidth: 200
    implicitHeight: 36
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    verticalAlignment: TextInput.AlignVCenter
    opacity: enabled ? 1.0 : 0.5
    hoverEnabled: true

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    color: Theme.foreground
    placeholderTextColor: Theme.mutedForeground
    selectionColor: Theme.primary
    selectedTextColor: Theme.primaryForeground


    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
        visible: control.length === 0 && control.preeditText === ""
        Accessible.ignored: true
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.IBeamCursor : Qt.ForbiddenCursor
    }

    background: Rectangle {
        implicitHeight: 36
        radius: Theme.radiusMd
        antialiasing: true
        color: Theme.dark ? Theme.alpha(Theme.input, 0.3) : "transparent"
        border.width: 1
        border.color: control.invalid ? Theme.destructive : control.activeFocus ? Theme.ring : Theme.input

        Shadow {
            z: -1
            anchors.fill: parent
            layers: Theme.shadowXs
            radius: Theme.radiusMd
        }
        FocusRing {
            visible: control.activeFocus || control.invalid
            baseRadius: Theme.radiusMd
            ringColor: control.invalid ? Theme.destructiveRing : Theme.ringColor
        }
    }
}
