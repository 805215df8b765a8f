import QtQuick
import Loeffelstern.Kit

Column {
    property string path
    property var params
    property bool escapeBack: true
    Select {
        objectName: "unitSelect"
        model: [{ value: "g", label: "g" }, { value: "kg", label: "kg" }, { value: "ml", label: "ml" }]
        currentIndex: 1
    }
}
