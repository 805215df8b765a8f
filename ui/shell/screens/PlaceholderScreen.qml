import QtQuick
import QtQuick.Layouts
import Loeffelstern.Kit

// Stands in for a screen that is not built yet: shows its route, the path,
// its parameters and the stores it will use.
Item {
    id: screen

    property string path: ""
    property var params: ({})
    property string screenName: ""
    property string route: ""
    property var stores: []
    property bool escapeBack: false

    implicitHeight: card.implicitHeight

    Card {
        id: card
        width: parent.width
        CardHeader {
            CardTitle { text: screen.screenName }
            CardDescription { text: screen.route + "  ·  " + screen.path }
        }
        CardContent {
            Text {
                objectName: "placeholderStores"
                Layout.fillWidth: true
                text: screen.stores.join(", ")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
                color: Theme.foreground
            }
            Text {
                Layout.fillWidth: true
                text: JSON.stringify(screen.params)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
                color: Theme.mutedForeground
            }
        }
    }
}
