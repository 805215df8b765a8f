import QtQuick
import Loeffelstern.Rules
import QtQuick.Templates as T
import Loeffelstern.Kit
import Loeffelstern.I18n

// A whole number with minus and plus buttons and direct entry. The owner
// passes `value` in and receives every change through `change`.
Row {
    id: stepper

    property int value: 1
    property int min: 1
    property string label: ""
    property bool editing: false
    property string entryText: ""

    signal change(int value)

    spacing: 4

    // The number to report for an entry text, or null (see Rules).
    function commitValue(text) {
        return Rules.stepperCommitValue(text, stepper.min);
    }

    function startEntry(text) {
        entryText = text;
        editing = true;
        entryField.text = text;
        entryField.forceActiveFocus();
    }

    function commit(refocus) {
        if (!editing)
            return;
        const v = commitValue(entryField.text);
        editing = false;
        entryText = String(value);
        if (v !== null && v !== undefined)
            stepper.change(v);
        if (refocus)
            valueButton.forceActiveFocus();
    }

    function cancel() {
        if (!editing)
            return;
        editing = false;
        entryText = String(value);
        valueButton.forceActiveFocus();
    }

    Button {
        objectName: "decrease"
        variant: "outline"
        size: "icon"
        width: 32
        height: 32
        iconName: "minus"
        enabled: stepper.value > stepper.min
        Accessible.name: I18n.t("components.numberStepper.decrease", { label: stepper.label })
        onClicked: stepper.change(Math.max(stepper.min, stepper.value - 1))
    }

    Item {
        width: 56
        height: 32

        T.AbstractButton {
            id: valueButton
            objectName: "valueButton"
            anchors.fill: parent
            visible: !stepper.editing
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t("components.numberStepper.edit", { label: stepper.label })
            onClicked: stepper.startEntry(String(stepper.value))
            Keys.onPressed: (event) => {
                if (event.text.length === 1 && event.text >= "0" && event.text <= "9"
                        && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))) {
                    stepper.startEntry(event.text);
                    event.accepted = true;
                }
            }
            HoverHandler { cursorShape: Qt.IBeamCursor }
            contentItem: Text {
                text: String(stepper.value)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
                font.weight: Theme.weightSemiBold
                color: Theme.foreground
            }
            background: Rectangle {
                radius: Theme.radiusMd
                color: Theme.dark ? Theme.alpha(Theme.input, 0.3) : "transparent"
                border.width: 1
                border.color: valueButton.visualFocus ? Theme.ring : Theme.input
                antialiasing: true
                FocusRing {
                    visible: valueButton.visualFocus
                    baseRadius: Theme.radiusMd
                }
            }
        }

        TextField {
            id: entryField
            objectName: "entryField"
            anchors.fill: parent
            visible: stepper.editing
            leftPadding: 4
            rightPadding: 4
            horizontalAlignment: TextInput.AlignHCenter
            font.weight: Theme.weightSemiBold
            inputMethodHints: Qt.ImhDigitsOnly
            Accessible.name: stepper.label
            onTextEdited: stepper.entryText = text
            Keys.onReturnPressed: (event) => { stepper.commit(true); event.accepted = true; }
            Keys.onEnterPressed: (event) => { stepper.commit(true); event.accepted = true; }
            Keys.onEscapePressed: (event) => { stepper.cancel(); event.accepted = true; }
            onActiveFocusChanged: if (!activeFocus) stepper.commit(false)
        }
    }

    Button {
        objectName: "increase"
        variant: "outline"
        size: "icon"
        width: 32
        height: 32
        iconName: "plus"
        Accessible.name: I18n.t("components.numberStepper.increase", { label: stepper.label })
        onClicked: stepper.change(stepper.value + 1)
    }
}
