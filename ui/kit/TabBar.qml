import QtQuick
import QtQuick.Templates as T

// A tab list of equal-width tabs on the muted ground.
T.TabBar {
    id: control
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: 36
    padding: 3
    spacing: 0
    Accessible.role: Accessible.PageTabList

    contentItem: ListView {
        model: control.contentModel
        currentIndex: control.currentIndex
        orientation: ListView.Horizontal
        spacing: control.spacing
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
    }

    background: Rectangle {
        radius: Theme.radiusLg
        color: Theme.muted
    }
}
