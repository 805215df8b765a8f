import QtQuick
import Loeffelstern.Rules
import QtQuick.Layouts
import QtQuick.Templates as T
import Loeffelstern.Kit
import Loeffelstern.I18n

// A single choice out of a long list, with a filter field. `options` is a
// list of { value, label }; the owner passes `value` (or null) in and
// receives every change through `valueChange`.
Item {
    id: combo

    property var options: []
    property var value: null
    property string placeholder: ""
    property string search: ""
    property int highlighted: 0
    // Whether the pop-up is expanded.
    readonly property bool open: listPopup.opened
    readonly property alias popup: listPopup
    readonly property bool hasValue: value !== null && value !== undefined && value !== ""
    readonly property var chosen: {
        if (!hasValue)
            return null;
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return options[i];
        }
        return null;
    }
    // { shown: the first 50 matching options, moreCount }.
    readonly property var filtered: filterOptions(options, search)

    signal valueChange(var value)

    implicitWidth: 240
    implicitHeight: 36

    // The options to show for a search text (see Rules).
    function filterOptions(list, text) {
        return Rules.comboboxFilter(list, text);
    }

    function pick(option) {
        combo.valueChange(option.value === combo.value ? null : option.value);
        listPopup.close();
        combo.search = "";
        trigger.forceActiveFocus();
    }

    function moveHighlight(to) {
        const n = filtered.shown.length;
        if (n === 0)
            return;
        highlighted = Math.max(0, Math.min(n - 1, to));
        list.positionViewAtIndex(highlighted, ListView.Contain);
    }

    onSearchChanged: highlighted = 0

    T.AbstractButton {
        id: trigger
        objectName: "comboboxTrigger"
        anchors.fill: parent
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        leftPadding: 12
        rightPadding: 12
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSm
        Accessible.role: Accessible.ComboBox
        Accessible.name: combo.chosen ? combo.chosen.label : placeholderText
        // Kept as a combobox when a screen reader starts later.
        AccessibleState.role: Accessible.ComboBox
        AccessibleState.expandable: true
        AccessibleState.expanded: listPopup.opened

        readonly property string placeholderText: combo.placeholder !== ""
            ? combo.placeholder : I18n.t("components.combobox.defaultPlaceholder")

        onClicked: listPopup.opened ? listPopup.close() : listPopup.open()

        contentItem: RowLayout {
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: combo.chosen ? combo.chosen.label : trigger.placeholderText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: trigger.font
                // Muted only while nothing is chosen.
                color: combo.hasValue ? Theme.foreground : Theme.mutedForeground
            }
            Icon {
                name: "chevrons-up-down"
                size: 16
                color: Theme.foreground
                opacity: 0.5
            }
        }
        background: Rectangle {
            radius: Theme.radiusMd
            antialiasing: true
            border.width: 1
            border.color: trigger.visualFocus ? Theme.ring : Theme.border
            color: Theme.dark ? Theme.alpha(Theme.input, 0.3)
                 : trigger.hovered ? Theme.accent : Theme.background
            Shadow {
                z: -1
                anchors.fill: parent
                layers: Theme.shadowXs
                radius: Theme.radiusMd
            }
            FocusRing {
                visible: trigger.visualFocus
                baseRadius: Theme.radiusMd
            }
        }
    }

    T.Popup {
        id: listPopup
        objectName: "comboboxPopup"
        readonly property PopupTracker tracker: PopupTracker { popup: listPopup }
        parent: trigger
        y: trigger.height + 4
        width: trigger.width
        padding: 0
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
        margins: 8
        focus: true
        // A press on the trigger toggles it there; elsewhere it closes.
        closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnPressOutsideParent

        onOpened: {
            combo.highlighted = 0;
            searchField.forceActiveFocus();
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

        contentItem: ColumnLayout {
            spacing: 0

            T.TextField {
                id: searchField
                objectName: "comboboxSearch"
                Layout.fillWidth: true
                implicitHeight: 36
                leftPadding: 12
                rightPadding: 12
                verticalAlignment: TextInput.AlignVCenter
                text: combo.search
                placeholderText: I18n.t("components.combobox.searchPlaceholder")
                placeholderTextColor: Theme.mutedForeground
                color: Theme.popoverForeground
                selectionColor: Theme.primary
                selectedTextColor: Theme.primaryForeground
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
                Accessible.name: placeholderText
                onTextEdited: combo.search = text

                Text {
                    x: searchField.leftPadding
                    width: searchField.width - searchField.leftPadding - searchField.rightPadding
                    height: searchField.height
                    text: searchField.placeholderText
                    font: searchField.font
                    color: searchField.placeholderTextColor
                    verticalAlignment: Text.AlignVCenter
                    visible: searchField.length === 0
                    Accessible.ignored: true
                }

                Keys.onPressed: (event) => {
                    const ctrl = (event.modifiers & Qt.ControlModifier) !== 0;
                    if (event.key === Qt.Key_Down || (ctrl && (event.key === Qt.Key_N || event.key === Qt.Key_J))) {
                        combo.moveHighlight(combo.highlighted + 1);
                    } else if (event.key === Qt.Key_Up || (ctrl && (event.key === Qt.Key_P || event.key === Qt.Key_K))) {
                        combo.moveHighlight(combo.highlighted - 1);
                    } else if (event.key === Qt.Key_Home) {
                        combo.moveHighlight(0);
                    } else if (event.key === Qt.Key_End) {
                        combo.moveHighlight(combo.filtered.shown.length - 1);
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        const shown = combo.filtered.shown;
                        if (combo.highlighted >= 0 && combo.highlighted < shown.length)
                            combo.pick(shown[combo.highlighted]);
                    } else if (event.key === Qt.Key_Escape) {
                        listPopup.close();
                        trigger.forceActiveFocus();
                    } else {
                        return;
                    }
                    event.accepted = true;
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.border
            }

            Text {
                objectName: "comboboxNoResults"
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.bottomMargin: 24
                visible: combo.filtered.shown.length === 0
                text: I18n.t("components.combobox.noResults")
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
                color: Theme.mutedForeground
            }

            ListView {
                id: list
                objectName: "comboboxList"
                Layout.fillWidth: true
                Layout.margins: 4
                visible: combo.filtered.shown.length > 0
                implicitHeight: Math.min(contentHeight, 240 - 8)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: combo.filtered.shown
                currentIndex: combo.highlighted

                delegate: T.ItemDelegate {
                    id: row
                    required property int index
                    required property var modelData
                    width: ListView.view.width
                    implicitHeight: 32
                    leftPadding: 8
                    rightPadding: 8
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    text: modelData.label
                    Accessible.role: Accessible.ListItem
                    Accessible.name: text
                    Accessible.selected: modelData.value === combo.value
                    onHoveredChanged: if (hovered) combo.highlighted = index
                    onClicked: combo.pick(modelData)

                    contentItem: Row {
                        spacing: 8
                        Icon {
                            name: "check"
                            size: 16
                            color: Theme.popoverForeground
                            opacity: row.modelData.value === combo.value ? 1.0 : 0.0
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: row.text
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSm
                            color: combo.highlighted === row.index ? Theme.accentForeground : Theme.popoverForeground
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle {
                        radius: Theme.radiusSm
                        color: combo.highlighted === row.index ? Theme.accent : "transparent"
                    }
                }

                footer: Text {
                    objectName: "comboboxMore"
                    width: ListView.view ? ListView.view.width : 0
                    visible: combo.filtered.moreCount > 0
                    height: visible ? 28 : 0
                    text: visible ? I18n.t("components.combobox.moreResults", { count: combo.filtered.moreCount }) : ""
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textXs
                    color: Theme.mutedForeground
                }
            }
        }
    }
}
