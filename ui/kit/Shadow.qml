import QtQuick

// A soft drop shadow behind a rounded box, drawn as a few nested translucent
// rectangles (a box-blur approximation that needs no shader). Place it first
// inside the box's background with `anchors.fill: parent`.
Item {
    id: shadow

    property var layers: Theme.shadowSm
    property real radius: Theme.radius

    readonly property int steps: 4

    Repeater {
        model: shadow.layers
        delegate: Item {
            id: shadowLayer
            required property var modelData
            anchors.fill: parent
            anchors.topMargin: modelData.y
            anchors.bottomMargin: -modelData.y

            Repeater {
                model: shadow.steps
                delegate: Rectangle {
                    required property int index
                    // Spread the layer from half the blur inside to the full
                    // blur outside the box's edge, each step a share of the alpha.
                    readonly property real grow: shadowLayer.modelData.spread
                        + shadowLayer.modelData.blur * (index / (shadow.steps - 1) - 0.5)
                    anchors.fill: parent
                    anchors.margins: -grow
                    radius: Math.max(0, shadow.radius + grow)
                    color: Qt.rgba(0, 0, 0, shadowLayer.modelData.alpha / shadow.steps)
                    antialiasing: true
                }
            }
        }
    }
}
