import QtQuick
import Loeffelstern.Kit
import QtQuick.Layouts

// A card: a column with 24 px gaps and 24 px padding top and bottom.
// Children go into the column (CardHeader, CardContent, CardFooter).
Rectangle {
    id: card

    default property alias content: column.data
    property alias spacing: column.spacing

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 48
    radius: Theme.radiusXl
    color: Theme.card
    border.width: 1
    border.color: Theme.border
    antialiasing: true

    Shadow {
        z: -1
        anchors.fill: parent
        layers: Theme.shadowSm
        radius: Theme.radiusXl
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 24
        spacing: 24
    }
}
