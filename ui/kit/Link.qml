import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// A text link in the link colour that pushes `to`.
T.AbstractButton {
    id: control
    property string to: ""

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    Accessible.role: Accessible.Link
    AccessibleState.role: Accessible.Link
    Accessible.name: text

    onClicked: if (to !== "") Router.push(to)

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: Text {
        text: control.text
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.weight: control.font.weight
        font.underline: control.hovered
        color: Theme.link
    }
    background: Item {
        FocusRing {
            visible: control.visualFocus
            baseRadius: Theme.radiusSm
        }
    }
}
