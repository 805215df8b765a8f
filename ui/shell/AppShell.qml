import QtQuick
import Loeffelstern.I18n

Item {
    id: root

    Text {
        anchors.centerIn: parent
        text: "Löffelstern"
        font.pixelSize: 30
    }
}
