import QtQuick
import QtQuick.Layouts

// The card's title: weight 600, line height 1.
Text {
    Layout.fillWidth: true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textBase
    font.weight: Theme.weightSemiBold
    lineHeight: 1.0
    color: Theme.cardForeground
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
