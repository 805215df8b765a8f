import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// One tab: the chosen one stands out on white with a light shadow.
T.TabButton {
    id: control

    property string iconName: ""

    width: T.TabBar.tabBar ? (T.TabBar.tabBar.availableWidth - T.TabBar.tabBar.spacing * (T.TabBar.tabBar.count - 1)) / T.TabBar.tabBar.count : implicitWidth
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 30
    leftPadding: 8
    rightPadding: 8
    spacing: 6
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1.0 : 0.5

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    font.weight: Theme.weightMedium

    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selected: checked

    readonly property color textColor: checked ? Theme.foreground : Theme.mutedForeground

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: control.spacing
            Icon {
                visible: control.iconName !== ""
                name: control.iconName
                size: 16
                color: control.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        radius: Theme.radiusMd
        color: control.checked ? Theme.white : "transparent"
        antialiasing: true
        Shadow {
            z: -1
            anchors.fill: parent
            visible: control.checked
            layers: Theme.shadowSm
            radius: Theme.radiusMd
        }
        FocusRing {
            visible: control.visualFocus
            baseRadius: Theme.radiusMd
        }
    }
}
