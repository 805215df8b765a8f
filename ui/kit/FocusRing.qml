import QtQuick

// The keyboard focus ring: 3 px outside the control's edge.
Rectangle {
    property real baseRadius: Theme.radiusMd
    property color ringColor: Theme.ringColor
    anchors.fill: parent
    anchors.margins: -Theme.ringWidth
    radius: baseRadius + Theme.ringWidth
    color: "transparent"
    border.width: Theme.ringWidth
    border.color: ringColor
    antialiasing: true
}
