import QtQuick
import QtQuick.Layouts

// The card's body: 24 px side padding.
Item {
    default property alias content: column.data
    property alias spacing: column.spacing
    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 16
    }
}
