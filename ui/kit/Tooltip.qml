import QtQuick
import QtQuick.Templates as T

// A tooltip directly above its control, shown at once while `shown` holds
// (bind it to the control's hovered || visualFocus).
T.ToolTip {
    id: control

    property bool shown: false

    visible: shown && text !== ""
    delay: 0
    timeout: -1
    x: ((parent ? parent.width : 0) - width) / 2
    y: -height - 2
    margins: 4
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6 + 5
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.NoAutoClose

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textXs

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.background
        lineHeight: Theme.textXsLine
        lineHeightMode: Text.FixedHeight
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: 5
            radius: Theme.radiusMd
            color: Theme.foreground
            antialiasing: true
        }
        // The 10 px arrow pointing at the control.
        Rectangle {
            width: 10
            height: 10
            rotation: 45
            color: Theme.foreground
            antialiasing: true
            x: (parent.width - width) / 2
            y: parent.height - 5 - height / 2 - 2
        }
    }
}
