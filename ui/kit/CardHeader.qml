import QtQuick
import QtQuick.Layouts

// The card's head: 24 px side padding, 8 px between its lines.
Item {
    default property alias content: column.data
    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 8
    }
}
