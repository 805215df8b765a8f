import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// The kit's button. variant: "default", "destructive", "outline", "white",
// "ghost"; size: "default", "sm", "icon". With `to` set it is a link that
// pushes that path when activated; it looks the same.
T.Button {
    id: control

    property string variant: "default"
    property string size: "default"
    property string iconName: ""
    property string to: ""
    property color textColor: {
        switch (variant) {
        case "default": return Theme.primaryForeground;
        case "destructive": return Theme.white;
        default: return control.hovered ? Theme.accentForeground : Theme.foreground;
        }
    }

    readonly property bool hasIcon: iconName !== ""
    readonly property bool iconOnly: size === "icon" || (hasIcon && text === "")

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1.0 : 0.5

    implicitHeight: size === "sm" ? 32 : 36
    implicitWidth: size === "icon" ? 36 : Math.max(implicitHeight, implicitContentWidth + leftPadding + rightPadding)

    spacing: size === "sm" ? 6 : 8
    topPadding: 0
    bottomPadding: 0
    leftPadding: size === "icon" ? 0 : size === "sm" ? (hasIcon ? 10 : 12) : (hasIcon ? 12 : 16)
    rightPadding: size === "icon" ? 0 : size === "sm" ? 12 : 16

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    font.weight: Theme.weightMedium

    Accessible.role: to !== "" ? Accessible.Link : Accessible.Button
    // Kept when a screen reader starts later (see AccessibleState).
    AccessibleState.role: to !== "" ? Accessible.Link : Accessible.Button
    // Named by its text unless the user names it (icon buttons); Qt Quick
    // does not always name a button whose text was set before accessibility
    // was switched on.
    Accessible.name: text

    onClicked: if (to !== "") Router.push(to)

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: control.spacing
            Icon {
                visible: control.hasIcon
                name: control.iconName
                size: 16
                color: control.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: control.text !== ""
                text: control.text
                font: control.font
                color: control.textColor
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        implicitWidth: control.implicitHeight
        implicitHeight: control.implicitHeight
        radius: Theme.radiusMd
        antialiasing: true
        border.width: (control.variant === "outline" || control.variant === "white") ? 1 : 0
        border.color: control.variant === "outline" && Theme.dark ? Theme.input : Theme.border
        color: {
            const hover = control.hovered;
            switch (control.variant) {
            case "default":
                return Theme.alpha(Theme.primary, hover ? 0.9 : 1.0);
            case "destructive":
                return Theme.alpha(Theme.destructive, (Theme.dark ? 0.6 : 1.0) * (hover ? 0.9 : 1.0));
            case "outline":
                if (Theme.dark)
                    return Theme.alpha(Theme.input, hover ? 0.5 : 0.3);
                return hover ? Theme.accent : Theme.background;
            case "white":
                return hover ? Theme.accent : Theme.white;
            default: // ghost
                return hover ? Theme.alpha(Theme.accent, Theme.dark ? 0.5 : 1.0) : "transparent";
            }
        }

        Shadow {
            z: -1
            anchors.fill: parent
            visible: control.variant === "outline" || control.variant === "white"
            layers: Theme.shadowXs
            radius: Theme.radiusMd
        }

        FocusRing {
            visible: control.visualFocus
            baseRadius: Theme.radiusMd
            ringColor: control.variant === "destructive" ? Theme.destructiveRing : Theme.ringColor
        }
    }
}
