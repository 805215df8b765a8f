import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// A small rounded label. variant: "default", "secondary", "outline".
// With `to` or `clickable` it is a link (90 % under the pointer).
T.AbstractButton {
    id: control

    property string variant: "default"
    property string iconName: ""
    property string to: ""
    property bool clickable: to !== ""

    readonly property color textColor: variant === "default" ? Theme.selectionForeground
                                     : variant === "secondary" ? Theme.secondaryForeground
                                     : Theme.foreground

    hoverEnabled: clickable
    focusPolicy: clickable ? Qt.StrongFocus : Qt.NoFocus
    activeFocusOnTab: clickable
    leftPadding: 9
    rightPadding: 9
    topPadding: 3
    bottomPadding: 3
    spacing: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1.0 : 0.5

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textXs
    font.weight: Theme.weightMedium

    Accessible.role: clickable ? Accessible.Link : Accessible.StaticText
    Accessible.name: text

    onClicked: if (to !== "") Router.push(to)

    contentItem: Row {
        spacing: control.spacing
        Icon {
            visible: control.iconName !== ""
            name: control.iconName
            size: 12
            color: control.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            lineHeight: Theme.textXsLine
            lineHeightMode: Text.FixedHeight
            verticalAlignment: Text.AlignVCenter
            color: control.textColor
            wrapMode: Text.NoWrap
        }
    }

    background: Rectangle {
        radius: height / 2
        antialiasing: true
        border.width: 1
        border.color: control.variant === "outline" ? Theme.border : "transparent"
        color: {
            switch (control.variant) {
            case "default":
                return Theme.alpha(Theme.selection, control.clickable && control.hovered ? 0.9 : 1.0);
            case "secondary":
                return Theme.secondary;
            default:
                return "transparent";
            }
        }
        FocusRing {
            visible: control.visualFocus
            baseRadius: parent.radius
        }
    }
}
