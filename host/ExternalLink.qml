import QtQuick
import Loeffelstern.Host

// A link to an address outside the app. It hands its address to the opener
// when activated by the primary button without Alt or Meta, or by Enter,
// Return or Space while it has focus. The middle button, Alt-clicks and
// Meta-clicks do nothing. Put the link's visible content inside it.
Item {
    id: link

    // The absolute address, e.g. "https://example.org" or "mailto:a@example.org".
    property string href
    readonly property alias hovered: mouse.containsMouse
    readonly property alias pressed: mouse.pressed

    // Emitted after the opener was asked; `accepted` is its answer.
    signal opened(string address, bool accepted)

    function activate() {
        link.opened(link.href, Opener.openUrl(link.href));
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: link.href
    Accessible.onPressAction: link.activate()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true;
            link.activate();
        }
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: event => {
            if (event.modifiers & (Qt.AltModifier | Qt.MetaModifier))
                return;
            link.activate();
        }
    }
}
