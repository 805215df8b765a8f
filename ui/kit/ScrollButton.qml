import QtQuick
import Loeffelstern.Kit

// A scroll button at the top or bottom edge of an overflowing list: scrolls
// while the pointer rests on it or presses it.
Rectangle {
    id: button
    property string iconName: "chevron-down"
    signal step()

    width: parent ? parent.width : 0
    height: 24
    color: Theme.popover
    Accessible.ignored: true

    Icon {
        anchors.centerIn: parent
        name: button.iconName
        size: 16
        color: Theme.popoverForeground
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: button.step()
    }
    Timer {
        interval: 50
        repeat: true
        running: area.containsMouse && button.visible
        onTriggered: button.step()
    }
}
