import QtQuick
import QtQuick.Layouts

// A 1 px line in the border colour; decorative, not announced.
Rectangle {
    property bool vertical: false
    Layout.fillWidth: !vertical
    Layout.fillHeight: vertical
    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: Theme.border
    Accessible.ignored: true
}
