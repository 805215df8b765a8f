import QtQuick

// A field's label: 14 px, weight 500, line height 1; dimmed with its field.
Text {
    id: label

    // The field this label names; the label dims while it is disabled.
    property Item field: null

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    font.weight: Theme.weightMedium
    lineHeight: 1.0
    color: Theme.foreground
    opacity: field !== null && !field.enabled ? 0.5 : 1.0
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
