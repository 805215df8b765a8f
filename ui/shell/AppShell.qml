import QtQuick
import Loeffelstern.Kit
import Loeffelstern.State
import Loeffelstern.Shell

// The root of the interface: starts the auth store, shows the screen of the
// current path inside the page frame behind the init gate or the member
// guard, and holds the toasts and the error screen.
Item {
    id: shell

    property string initialRoute: "/"
    // The auth store; tests pass a stand-in with the same properties.
    property var auth: AuthStore
    property url logoSource: "app:///logo-compact.png"

    readonly property Navigator navigator: Navigator {}

    // Route pattern -> screen file and what its placeholder shows. Screens
    // receive `path` and `params`; routes that share a file and a wrapper
    // share one screen instance ("/" and "/favorites").
    property var screens: ({
        "/": { source: "screens/PlaceholderScreen.qml", name: "RecipeBrowser", stores: ["RecipeStore", "FavoritesStore", "AuthStore"] },
        "/favorites": { source: "screens/PlaceholderScreen.qml", name: "RecipeBrowser", stores: ["RecipeStore", "FavoritesStore", "AuthStore"] },
        "/recipes/:id": { source: "screens/PlaceholderScreen.qml", name: "RecipeDetail", stores: ["RecipeStore", "FavoritesStore", "CommentsStore", "AuthStore"] },
        "/profile": { source: "screens/PlaceholderScreen.qml", name: "Profile", stores: ["AuthStore"] },
        "/info": { source: "screens/PlaceholderScreen.qml", name: "Info", stores: [] },
        "/invite-code": { source: "screens/PlaceholderScreen.qml", name: "InviteCode", stores: ["AuthStore"] },
        "/login": { source: "screens/PlaceholderScreen.qml", name: "Login", stores: ["AuthStore"] },
        "/register": { source: "screens/PlaceholderScreen.qml", name: "Register", stores: ["AuthStore"] },
        "/recipes/new": { source: "screens/PlaceholderScreen.qml", name: "RecipeEditor", stores: ["RecipeStore", "AuthStore"], escapeBack: true },
        "/recipes/:id/edit": { source: "screens/PlaceholderScreen.qml", name: "RecipeEditor", stores: ["RecipeStore", "AuthStore"], escapeBack: true },
        "/profile/edit": { source: "screens/PlaceholderScreen.qml", name: "EditProfile", stores: ["AuthStore"], escapeBack: true },
        "/profile/change-password": { source: "screens/PlaceholderScreen.qml", name: "ChangePassword", stores: ["AuthStore"], escapeBack: true }
    })
    readonly property var memberRoutes: ["/recipes/new", "/recipes/:id/edit", "/profile/edit", "/profile/change-password"]

    readonly property bool initialized: auth ? auth.isInitialized === true : false
    readonly property bool hasSession: auth ? isPresent(auth.session) : false
    readonly property bool hasUser: auth ? isPresent(auth.user) : false
    readonly property bool memberOnly: memberRoutes.indexOf(navigator.route) >= 0
    readonly property bool showFrame: initialized && !(memberOnly && !hasSession)
    // Set when building a screen failed; cleared by the retry button.
    property bool failed: false
    readonly property Item currentScreen: frame.screen

    function isPresent(map) {
        return map !== null && map !== undefined && Object.keys(map).length > 0;
    }

    // Member guard: without a session a member-only route goes to "/login".
    function guard() {
        if (initialized && memberOnly && !hasSession)
            navigator.push("/login");
    }

    function retry() {
        failed = false;
        frame.rebuild();
    }

    onHasSessionChanged: guard()
    onInitializedChanged: guard()

    Connections {
        target: shell.navigator
        function onChanged() { shell.guard(); }
    }

    Connections {
        target: Router
        function onPushRequested(path) { shell.navigator.push(path); }
        function onReplaceRequested(path) { shell.navigator.replace(path); }
        function onBackRequested() { shell.navigator.back(); }
    }

    Component.onCompleted: {
        navigator.start(initialRoute);
        if (auth)
            auth.initialize();
    }
    Component.onDestruction: if (auth && typeof auth.stop === "function") auth.stop()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // Init gate (and the guard's waiting state): the loading line alone.
    Text {
        objectName: "initGate"
        anchors.centerIn: parent
        visible: !shell.initialized && !shell.failed
        text: "Laden..."
        color: Theme.mutedForeground
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textBase
    }

    PageFrame {
        id: frame
        anchors.fill: parent
        visible: shell.showFrame && !shell.failed
        active: shell.showFrame && !shell.failed
        shell: shell
        onBuildFailed: shell.failed = true
    }

    Toaster {
        anchors.fill: parent
        visible: !shell.failed
    }

    ErrorScreen {
        anchors.fill: parent
        visible: shell.failed
        onRetry: shell.retry()
    }
}
