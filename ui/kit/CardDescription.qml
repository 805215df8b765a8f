import QtQuick
import QtQuick.Layouts

// A muted line under the card's title.
Text {
    Layout.fillWidth: true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    lineHeight: Theme.textSmLine
    lineHeightMode: Text.FixedHeight
    color: Theme.mutedForeground
    wrapMode: Text.Wrap
}
