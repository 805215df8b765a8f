import QtQuick
import Loeffelstern.Kit
import Loeffelstern.Rules

// A round avatar: the picture once it has loaded; until then, when loading
// fails and when there is none, the initials in white on the caller's colour.
Item {
    id: avatar

    property url source: ""
    // The name whose initials and colour make the fallback.
    property string name: "?"
    property string initials: Rules.initialsOf(name)
    property color fallbackColor: Rules.avatarColorOf(name)
    property int initialsPixelSize: Math.max(10, Math.round(width * 0.375))
    // Description of the picture (empty: decorative).
    property string description: ""

    readonly property bool showsPicture: picture.status === CircleImage.Ready

    implicitWidth: 32
    implicitHeight: 32

    Accessible.role: Accessible.Graphic
    Accessible.name: showsPicture ? description : initials

    Rectangle {
        id: fallback
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        color: avatar.fallbackColor
        visible: !avatar.showsPicture

        Text {
            anchors.centerIn: parent
            text: avatar.initials
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: avatar.initialsPixelSize
            font.weight: Theme.weightMedium
        }
    }

    CircleImage {
        id: picture
        anchors.fill: parent
        source: avatar.source
        visible: avatar.showsPicture
    }
}
