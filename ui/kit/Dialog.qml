import QtQuick
import Loeffelstern.Kit
import QtQuick.Layouts
import QtQuick.Templates as T

// Modal dialog over a 50 % black layer: title, description, content and a
// footer row of buttons. Escape, a press on the layer and the close button
// close it; focus stays inside while it is open and goes back to the control
// that opened it afterwards.
T.Popup {
    id: control

    property string title: ""
    property string description: ""
    // Contents between the header and the footer.
    default property alias body: bodyColumn.data
    // The footer's buttons, laid out in a row at the right.
    property alias footer: footerRow.data
    // The control focus returns to; taken from the focus when it opens
    // unless the caller sets it.
    property Item opener: null

    property Item focusBeforeOpen: null
    readonly property PopupTracker tracker: PopupTracker { popup: control }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    width: Math.min(512, (parent ? parent.width : 544) - 32)
    padding: 24
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    onAboutToShow: {
        const w = control.parent ? control.parent.Window.window : null;
        control.focusBeforeOpen = control.opener !== null ? control.opener
                                : (w ? w.activeFocusItem : null);
    }
    onOpened: {
        // Start the keyboard inside the box.
        const first = content.nextItemInFocusChain(true);
        if (first && first !== content)
            first.forceActiveFocus(Qt.TabFocusReason);
        else
            content.forceActiveFocus();
    }
    onClosed: {
        const back = control.focusBeforeOpen;
        control.focusBeforeOpen = null;
        if (back)
            back.forceActiveFocus();
    }

    background: Rectangle {
        radius: Theme.radiusLg
        color: Theme.background
        border.width: 1
        border.color: Theme.border
        antialiasing: true
        Shadow {
            z: -1
            anchors.fill: parent
            layers: Theme.shadowLg
            radius: Theme.radiusLg
        }
    }

    contentItem: FocusScope {
        id: content
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        Accessible.role: Accessible.Dialog
        Accessible.name: control.title
        Accessible.description: control.description

        // Keep Tab and Backtab inside the dialog.
        Keys.onTabPressed: (event) => { control.moveFocus(true); event.accepted = true; }
        Keys.onBacktabPressed: (event) => { control.moveFocus(false); event.accepted = true; }

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                Layout.rightMargin: 16
                spacing: 8
                visible: control.title !== "" || control.description !== ""
                Text {
                    Layout.fillWidth: true
                    visible: control.title !== ""
                    text: control.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textLg
                    font.weight: Theme.weightSemiBold
                    lineHeight: 1.0
                    color: Theme.foreground
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    Layout.fillWidth: true
                    visible: control.description !== ""
                    text: control.description
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSm
                    lineHeight: Theme.textSmLine
                    lineHeightMode: Text.FixedHeight
                    color: Theme.mutedForeground
                    wrapMode: Text.Wrap
                }
            }

            ColumnLayout {
                id: bodyColumn
                Layout.fillWidth: true
                spacing: 16
                visible: children.length > 0
            }

            RowLayout {
                id: footerRow
                Layout.alignment: Qt.AlignRight
                spacing: 8
                visible: children.length > 0
            }
        }

        T.AbstractButton {
            id: closeButton
            objectName: "dialogCloseButton"
            // 16 px from the box's top and right edges.
            x: parent.width + control.rightPadding - 16 - width
            y: -control.topPadding + 16
            width: 16
            height: 16
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Close"
            onClicked: control.close()
            contentItem: Icon {
                name: "x"
                size: 16
                color: Theme.foreground
                opacity: closeButton.hovered || closeButton.visualFocus ? 1.0 : 0.7
            }
            background: Item {
                FocusRing {
                    visible: closeButton.visualFocus
                    baseRadius: Theme.radiusSm
                }
            }
        }
    }

    function moveFocus(forward) {
        const current = control.contentItem.Window.activeFocusItem;
        let next = current ? current.nextItemInFocusChain(forward) : null;
        // The chain is the popup's own; fall back to its first item.
        if (!next || !control.isInside(next))
            next = content.nextItemInFocusChain(forward);
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    function isInside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === content)
                return true;
        }
        return false;
    }
}
