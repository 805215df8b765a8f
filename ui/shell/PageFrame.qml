import QtQuick
import QtQuick.Templates as T
import Loeffelstern.Kit
import Loeffelstern.I18n

// The page frame: the sticky header over the page container holding the
// screen, and the window-wide shortcuts.
FocusScope {
    id: frame

    required property var shell
    property bool active: false
    // Typed var: screens are free to declare their own switches (escapeBack).
    readonly property var screen: loader.item
    // The screen's own switch for Escape-back (a property it may declare).
    readonly property bool screenEscapeBack: screen !== null && screen.escapeBack === true
    readonly property real screenHeight: screen !== null ? screen.implicitHeight : 0

    signal buildFailed()

    readonly property var entry: active ? (shell.screens[shell.navigator.route] || null) : null
    readonly property bool memberOnly: shell.memberRoutes.indexOf(shell.navigator.route) >= 0
    // Screens built from the same file behind the same wrapper are one instance.
    readonly property string screenKey: entry ? (memberOnly ? "member:" : "public:") + entry.source : ""
    property string loadedKey: ""

    function resolve(source) {
        return Qt.resolvedUrl(source);
    }

    function load() {
        if (!entry) {
            loader.source = "";
            loadedKey = "";
            return;
        }
        if (screenKey === loadedKey && loader.item) {
            loader.item.path = shell.navigator.path;
            loader.item.params = shell.navigator.params;
            return;
        }
        loadedKey = screenKey;
        const props = { path: shell.navigator.path, params: shell.navigator.params };
        if (entry.name !== undefined) {
            props.screenName = entry.name;
            props.route = shell.navigator.route;
            props.stores = entry.stores;
            props.escapeBack = entry.escapeBack === true;
        }
        loader.setSource(resolve(entry.source), props);
    }

    // Reports a failed build once the loader has settled.
    Timer {
        id: failureTimer
        interval: 0
        onTriggered: frame.buildFailed()
    }

    function rebuild() {
        loader.source = "";
        loadedKey = "";
        load();
    }

    onScreenKeyChanged: load()
    Connections {
        target: frame.shell.navigator
        function onChanged() { frame.load(); }
    }
    Component.onCompleted: load()

    function isTextInput(item) {
        return item !== null && (item instanceof TextInput || item instanceof TextEdit);
    }

    function findSearchTarget(item) {
        if (!item || !item.visible)
            return null;
        if (item.objectName === "searchInput")
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = findSearchTarget(item.children[i]);
            if (found)
                return found;
        }
        return null;
    }

    // Ctrl/Cmd+N: a new recipe, for a member, never from a text field.
    Shortcut {
        sequence: "Ctrl+N"
        context: Qt.WindowShortcut
        enabled: frame.active && frame.shell.hasUser && !frame.isTextInput(frame.Window.activeFocusItem)
        onActivated: frame.shell.navigator.push("/recipes/new")
    }
    // Ctrl/Cmd+F: always taken; focuses the screen's search field if any.
    Shortcut {
        sequence: "Ctrl+F"
        context: Qt.WindowShortcut
        enabled: frame.active
        onActivated: {
            const target = frame.findSearchTarget(loader.item);
            if (target)
                target.forceActiveFocus(Qt.ShortcutFocusReason);
        }
    }
    // Escape-back, for screens that switch it on, unless a pop-up is open.
    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        enabled: frame.active && frame.screenEscapeBack && !Overlays.anyOpen
        onActivated: frame.shell.navigator.back()
    }

    Flickable {
        id: page
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height, container.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: container
            width: Theme.containerWidth(frame.width)
            x: (page.width - width) / 2
            y: 24
            height: frame.screenHeight

            Loader {
                id: loader
                objectName: "screenLoader"
                x: 16
                width: parent.width - 32
                height: Math.max(frame.screenHeight, page.height - 48)
                focus: true
                onStatusChanged: if (status === Loader.Error) failureTimer.start()
            }
        }
    }

    Rectangle {
        id: header
        objectName: "header"
        width: parent.width
        height: 56
        color: Theme.white

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }

        Item {
            width: Theme.containerWidth(frame.width) - 32
            height: parent.height - 1
            x: (parent.width - width) / 2

            T.AbstractButton {
                id: home
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Link
                AccessibleState.role: Accessible.Link
                Accessible.name: I18n.t("tabs.appTitle")
                onClicked: Router.push("/")
                contentItem: Row {
                    spacing: 8
                    Image {
                        height: 32
                        fillMode: Image.PreserveAspectFit
                        source: frame.shell.logoSource
                        asynchronous: true
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.Graphic
                        Accessible.name: I18n.t("tabs.appTitle")
                    }
                    Text {
                        text: I18n.t("tabs.appTitle")
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textLg
                        font.weight: Theme.weightSemiBold
                        color: Theme.foreground
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Item {
                    FocusRing {
                        visible: home.visualFocus
                        baseRadius: Theme.radiusSm
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Button {
                    id: newButton
                    objectName: "newRecipeButton"
                    visible: frame.shell.hasUser
                    size: "sm"
                    iconName: "plus"
                    text: I18n.t("tabs.new")
                    to: "/recipes/new"
                    anchors.verticalCenter: parent.verticalCenter
                    Tooltip {
                        text: "Cmd/Ctrl+N"
                        shown: newButton.hovered || newButton.visualFocus
                    }
                }
                UserMenu {
                    visible: frame.shell.hasUser
                    auth: frame.shell.auth
                    anchors.verticalCenter: parent.verticalCenter
                }
                Button {
                    objectName: "loginButton"
                    visible: !frame.shell.hasUser
                    size: "sm"
                    text: I18n.t("auth.required.login")
                    to: "/login"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
