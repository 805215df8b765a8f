import QtQuick
import Loeffelstern.Rules
import QtQuick.Layouts
import QtQuick.Templates as T
import Loeffelstern.Kit
import Loeffelstern.I18n

// A list of short texts shown as chips over an entry field. The owner passes
// `tags` in and receives every new list through `change`.
ColumnLayout {
    id: input

    property var tags: []
    property string placeholder: ""
    property string label: ""
    readonly property alias entryText: field.text

    signal change(var tags)

    spacing: 8

    // The new list for an entry text, or null (see Rules).
    function addedTags(text) {
        return Rules.tagInputAdd(input.tags, text);
    }

    function add() {
        const next = addedTags(field.text);
        field.clear();
        if (next !== null && next !== undefined)
            input.change(next);
    }

    function remove(tag) {
        input.change(input.tags.filter(t => t !== tag));
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        visible: input.tags.length > 0

        Repeater {
            objectName: "chips"
            model: input.tags
            delegate: Rectangle {
                id: chip
                required property string modelData
                radius: height / 2
                color: Theme.secondary
                border.width: 1
                border.color: Theme.border
                implicitWidth: chipRow.implicitWidth + 16
                implicitHeight: chipRow.implicitHeight + 6
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Text {
                        text: chip.modelData
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textXs
                        font.weight: Theme.weightMedium
                        color: Theme.secondaryForeground
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    T.AbstractButton {
                        id: removeButton
                        objectName: "removeTag"
                        width: 14
                        height: 14
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.Button
                        Accessible.name: I18n.t("components.tagInput.removeTag", { tag: chip.modelData })
                        onClicked: input.remove(chip.modelData)
                        contentItem: Icon {
                            name: "x"
                            size: 12
                            color: Theme.secondaryForeground
                            opacity: removeButton.hovered ? 1.0 : 0.7
                        }
                        background: Item {
                            FocusRing {
                                visible: removeButton.visualFocus
                                baseRadius: 7
                            }
                        }
                    }
                }
            }
        }
    }

    TextField {
        id: field
        objectName: "tagEntry"
        Layout.fillWidth: true
        placeholderText: input.placeholder !== "" ? input.placeholder : I18n.t("components.tagInput.addPlaceholder")
        Accessible.name: I18n.t("components.tagInput.addButton", { label: input.label })
        // Enter adds and does nothing else: the key stops here.
        Keys.onReturnPressed: (event) => { input.add(); event.accepted = true; }
        Keys.onEnterPressed: (event) => { input.add(); event.accepted = true; }
        onActiveFocusChanged: if (!activeFocus) input.add()
    }
}
