import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// One entry of a DropdownMenu. React to `activated`, which runs after the
// menu has closed (not to `triggered`, which runs while it is still open).
T.MenuItem {
    id: control

    property string iconName: ""
    property bool destructive: false

    signal activated()

    readonly property color textColor: destructive ? Theme.destructive
                                     : highlighted ? Theme.accentForeground : Theme.popoverForeground

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    spacing: 8
    hoverEnabled: true
    opacity: enabled ? 1.0 : 0.5
    width: parent ? parent.width : implicitWidth

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm

    Accessible.role: Accessible.MenuItem
    Accessible.name: text

    onTriggered: {
        const m = control.menu as DropdownMenu;
        if (m && m.opened)
            m.pendingItem = control;
        else
            control.activated();
    }

    contentItem: Row {
        spacing: control.spacing
        Icon {
            visible: control.iconName !== ""
            name: control.iconName
            size: 16
            color: control.destructive ? Theme.destructive : Theme.mutedForeground
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            lineHeight: Theme.textSmLine
            lineHeightMode: Text.FixedHeight
            verticalAlignment: Text.AlignVCenter
            color: control.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: Theme.radiusSm
        color: !control.highlighted ? "transparent"
             : control.destructive ? Theme.alpha(Theme.destructive, Theme.dark ? 0.2 : 0.1)
             : Theme.accent
    }
}
