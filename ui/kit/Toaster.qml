import QtQuick
import Loeffelstern.Kit
import QtQuick.Window

// Shows the toasts of Toast in the window's bottom-right corner: the newest
// in front, at most three visible, spread out under the pointer or after
// Alt+T. Place it over everything with `anchors.fill: parent`.
Item {
    id: root

    readonly property int toastWidth: 356
    readonly property int gap: 14
    readonly property int maxVisible: 3
    property bool keyboardExpanded: false
    property int pressedCount: 0
    readonly property bool expanded: stackHover.hovered || keyboardExpanded
    readonly property bool windowHidden: {
        const w = Window.window;
        return w !== null && (!w.visible || w.visibility === Window.Minimized || w.visibility === Window.Hidden);
    }
    readonly property int visibleCount: Math.min(Toast.toasts.count, maxVisible)
    property int layoutTick: 0

    Binding {
        target: Toast
        property: "paused"
        value: root.expanded || root.pressedCount > 0 || root.windowHidden
    }

    Shortcut {
        sequence: "Alt+T"
        context: Qt.WindowShortcut
        onActivated: {
            root.keyboardExpanded = true;
            area.forceActiveFocus();
        }
    }

    function heightOf(i) {
        const it = repeater.itemAt(i);
        return it ? it.height : 0;
    }

    // Distance of toast i's bottom edge above the area's bottom.
    function offsetOf(i) {
        void layoutTick;
        if (!expanded)
            return gap * i;
        let y = 0;
        for (let j = 0; j < i; ++j)
            y += heightOf(j) + gap;
        return y;
    }

    FocusScope {
        id: area
        objectName: "toastArea"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        width: root.toastWidth
        height: {
            void root.layoutTick;
            if (root.visibleCount === 0)
                return 0;
            const last = root.visibleCount - 1;
            return root.expanded ? root.offsetOf(last) + root.heightOf(last)
                                 : root.heightOf(0) + root.gap * last;
        }
        Accessible.role: Accessible.Grouping
        Keys.onEscapePressed: root.keyboardExpanded = false
        onActiveFocusChanged: if (!activeFocus) root.keyboardExpanded = false

        HoverHandler { id: stackHover }

        Repeater {
            id: repeater
            model: Toast.toasts
            onCountChanged: root.layoutTick += 1

            delegate: Rectangle {
                id: toast
                required property int index
                required property int toastId
                required property string kind
                required property string text

                readonly property color textColor: Theme.white
                width: root.toastWidth
                // Older toasts take the front toast's height while stacked.
                height: root.expanded || index === 0 ? content.implicitHeight + 32 : root.heightOf(0)
                onHeightChanged: root.layoutTick += 1
                visible: index < root.maxVisible
                z: -index
                y: area.height - height - root.offsetOf(index)
                transformOrigin: Item.Bottom
                scale: root.expanded ? 1.0 : 1.0 - 0.05 * index
                radius: Theme.radius
                color: kind === "success" ? Theme.successToast : Theme.destructive
                border.width: 1
                border.color: kind === "success" ? Theme.successToastBorder : Theme.errorToastBorder
                antialiasing: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text

                Shadow {
                    z: -1
                    anchors.fill: parent
                    layers: Theme.shadowToast
                    radius: Theme.radius
                }

                Row {
                    id: content
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    opacity: root.expanded || toast.index === 0 ? 1.0 : 0.0
                    Icon {
                        name: toast.kind === "success" ? "circle-check" : "octagon-x"
                        size: 16
                        color: toast.textColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        width: parent.width - 22
                        text: toast.text
                        color: toast.textColor
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Theme.weightMedium
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onPressedChanged: root.pressedCount += pressed ? 1 : -1
                    Component.onDestruction: if (pressed) root.pressedCount -= 1
                }
            }
        }
    }
}
