import QtQuick
import Loeffelstern.Kit

Column {
    property string path
    property var params
    property bool escapeBack: false
    spacing: 8
    TextField { objectName: "searchInput"; width: 200 }
    Button { objectName: "card"; text: "card" }
}
