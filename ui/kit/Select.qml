import QtQuick
import Loeffelstern.Kit
import QtQuick.Templates as T

// A select: a trigger like a text field and a list that opens with the
// chosen item over the trigger. `model` is a list of { value, label };
// `currentValue` is the chosen value (bind `currentIndex` via indexOfValue).
T.ComboBox {
    id: control

    property string placeholder: ""
    property string size: "default"
    readonly property bool hasValue: currentIndex >= 0
    readonly property PopupTracker tracker: PopupTracker { popup: control.popup }
    readonly property int itemHeight: 32

    textRole: "label"
    currentIndex: -1
    valueRole: "value"
    implicitWidth: 180
    implicitHeight: size === "sm" ? 32 : 36
    leftPadding: 12
    rightPadding: 12 + 16 + 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1.0 : 0.5

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm

    Accessible.role: Accessible.ComboBox
    Accessible.name: hasValue ? displayText : placeholder
    AccessibleState.expandable: true
    AccessibleState.expanded: popup.opened

    contentItem: Text {
        text: control.hasValue ? control.displayText : control.placeholder
        font: control.font
        color: control.hasValue ? Theme.foreground : Theme.mutedForeground
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Icon {
        x: control.width - width - 12
        y: (control.height - height) / 2
        name: "chevron-down"
        size: 16
        color: Theme.foreground
        opacity: 0.5
    }

    background: Rectangle {
        radius: Theme.radiusMd
        antialiasing: true
        color: Theme.dark ? Theme.alpha(Theme.input, 0.3) : "transparent"
        border.width: 1
        border.color: control.visualFocus ? Theme.ring : Theme.input
        Shadow {
            z: -1
            anchors.fill: parent
            layers: Theme.shadowXs
            radius: Theme.radiusMd
        }
        FocusRing {
            visible: control.visualFocus
            baseRadius: Theme.radiusMd
        }
    }

    delegate: T.ItemDelegate {
        id: item
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: control.itemHeight
        leftPadding: 8
        rightPadding: 32
        topPadding: 6
        bottomPadding: 6
        hoverEnabled: true
        highlighted: control.highlightedIndex === index
        font: control.font
        text: modelData.label
        Accessible.role: Accessible.ListItem
        Accessible.name: text
        Accessible.selected: control.currentIndex === index

        contentItem: Text {
            text: item.text
            font: item.font
            color: item.highlighted ? Theme.accentForeground : Theme.popoverForeground
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: Theme.radiusSm
            color: item.highlighted ? Theme.accent : "transparent"
            Icon {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: control.currentIndex === item.index
                name: "check"
                size: 16
                color: Theme.popoverForeground
            }
        }
    }

    popup: T.Popup {
        id: list
        // The chosen item lies over the trigger.
        y: (control.height - control.itemHeight) / 2 - topPadding
           - Math.max(0, control.currentIndex) * control.itemHeight
        width: Math.max(128, control.width)
        implicitHeight: Math.min(view.contentHeight, 9 * control.itemHeight) + topPadding + bottomPadding
        margins: 8
        padding: 4
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

        onOpened: view.positionViewAtIndex(Math.max(0, control.currentIndex), ListView.Contain)

        contentItem: Item {
            ListView {
                id: view
                objectName: "selectList"
                anchors.fill: parent
                clip: true
                model: control.delegateModel
                currentIndex: control.highlightedIndex
                boundsBehavior: Flickable.StopAtBounds
                readonly property bool overflows: contentHeight > height + 1
            }
            ScrollButton {
                anchors.top: parent.top
                visible: view.overflows && !view.atYBeginning
                iconName: "chevron-up"
                onStep: view.contentY = Math.max(view.originY, view.contentY - control.itemHeight)
            }
            ScrollButton {
                anchors.bottom: parent.bottom
                visible: view.overflows && !view.atYEnd
                iconName: "chevron-down"
                onStep: view.contentY = Math.min(view.originY + view.contentHeight - view.height,
                                                 view.contentY + control.itemHeight)
            }
        }

        background: Rectangle {
            radius: Theme.radiusMd
            color: Theme.popover
            border.width: 1
            border.color: Theme.border
            antialiasing: true
            Shadow {
                z: -1
                anchors.fill: parent
                layers: Theme.shadowMd
                radius: Theme.radiusMd
            }
        }
    }
}
