import QtQuick
import QtQuick.Templates as T

// A 1 px line between menu entries, 4 px above and below, edge to edge.
T.MenuSeparator {
    id: control
    topPadding: 4
    bottomPadding: 4
    leftPadding: -4
    rightPadding: -4
    implicitWidth: 0
    implicitHeight: 9
    width: parent ? parent.width : 0
    Accessible.ignored: true
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.border
    }
}
