import QtQuick
import QtTest
import QtQuick.Templates as T
import Loeffelstern.Kit
import Loeffelstern.Shell

Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: fakeAuthComponent
        QtObject {
            property var session: ({})
            property var user: ({})
            property var profile: ({})
            property bool isLoading: false
            property bool isInitialized: false
            property int initializeCalls: 0
            property bool deleteFails: false
            function initialize() { initializeCalls += 1; }
            function stop() {}
            function signIn() {
                session = { access_token: "t" };
                user = { id: "u1" };
            }
            function signOut() {
                session = {};
                user = {};
                profile = {};
                return Promise.resolve();
            }
            function deleteAccount() {
                if (deleteFails)
                    return Promise.reject(new Error("boom"));
                signOut();
                return Promise.resolve();
            }
        }
    }

    Component {
        id: shellComponent
        AppShell {
            width: root.width
            height: root.height
        }
    }

    function childNamed(item, name) {
        if (!item)
            return null;
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = childNamed(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    TestCase {
        id: tc
        name: "AppShell"
        when: windowShown

        function makeShell(route, member, initialized, screens) {
            const auth = createTemporaryObject(fakeAuthComponent, root);
            if (member)
                auth.signIn();
            auth.isInitialized = initialized;
            const props = { auth: auth, initialRoute: route, logoSource: "" };
            const shell = createTemporaryObject(shellComponent, root, props);
            if (screens) {
                const map = Object.assign({}, shell.screens);
                for (const k in screens)
                    map[k] = { source: Qt.resolvedUrl(screens[k]) };
                shell.screens = map;
                shell.retry();
            }
            Toast.clear();
            return shell;
        }

        function test_init_gate_data() {
            return [{ tag: "/login", route: "/login" }, { tag: "/recipes/new", route: "/recipes/new" }];
        }

        function test_init_gate(data) {
            const shell = makeShell(data.route, false, false);
            compare(shell.auth.initializeCalls, 1);
            const gate = root.childNamed(shell, "initGate");
            verify(gate.visible);
            compare(gate.text, "Laden...");
            verify(!root.childNamed(shell, "header").visible || !shell.showFrame);
            compare(shell.navigator.path, data.route);
            shell.auth.isInitialized = true;
            verify(!gate.visible);
            // A guest on a member-only route lands on "/login".
            compare(shell.navigator.path, "/login");
            verify(shell.showFrame);
        }

        function test_member_signing_out_lands_on_login() {
            const shell = makeShell("/profile/edit", true, true);
            compare(shell.navigator.path, "/profile/edit");
            const trigger = root.childNamed(shell, "userMenuButton");
            verify(trigger.visible);
            mouseClick(trigger);
            const logout = root.childNamed(T.Overlay.overlay, "menuLogout");
            verify(logout !== null);
            mouseClick(logout);
            tryCompare(shell.navigator, "path", "/login");
            verify(root.childNamed(shell, "loginButton").visible);
        }

        function test_profile_missing_shows_question_mark() {
            const shell = makeShell("/", true, true);
            const avatar = root.childNamed(shell, "userAvatar");
            compare(avatar.initials, "?");
            compare(avatar.fallbackColor, Qt.color("#9B0687"));
            shell.auth.profile = { display_name: "Max Mustermann" };
            compare(avatar.initials, "MM");
        }

        function test_ctrl_n_data() {
            return [
                { tag: "member, focus on a card", member: true, inField: false, path: "/recipes/new" },
                { tag: "member, focus in the search field", member: true, inField: true, path: "/" },
                { tag: "guest, focus on a card", member: false, inField: false, path: "/" }
            ];
        }

        function test_ctrl_n(data) {
            const shell = makeShell("/", data.member, true, { "/": "data/SearchScreen.qml" });
            const screen = shell.currentScreen;
            root.childNamed(screen, data.inField ? "searchInput" : "card").forceActiveFocus();
            keyClick(Qt.Key_N, Qt.ControlModifier);
            compare(shell.navigator.path, data.path);
        }

        function test_ctrl_f() {
            const shell = makeShell("/", true, true, { "/": "data/SearchScreen.qml" });
            const search = root.childNamed(shell.currentScreen, "searchInput");
            root.childNamed(shell.currentScreen, "card").forceActiveFocus();
            keyClick(Qt.Key_F, Qt.ControlModifier);
            verify(search.activeFocus);
            // Also from inside a text field, and on a screen without a search field.
            keyClick(Qt.Key_F, Qt.ControlModifier);
            verify(search.activeFocus);
            shell.navigator.push("/info");
            keyClick(Qt.Key_F, Qt.ControlModifier);
            compare(shell.navigator.path, "/info");
        }

        function test_escape_back_with_select_open() {
            const shell = makeShell("/", true, true, { "/recipes/new": "data/SelectScreen.qml" });
            shell.navigator.push("/recipes/new");
            const select = root.childNamed(shell.currentScreen, "unitSelect");
            mouseClick(select);
            tryCompare(select.popup, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(select.popup, "visible", false);
            compare(shell.navigator.path, "/recipes/new");
            keyClick(Qt.Key_Escape);
            compare(shell.navigator.path, "/");
            // Escape-back is off on screens that do not ask for it.
            keyClick(Qt.Key_Escape);
            compare(shell.navigator.path, "/");
        }

        function test_error_screen_and_retry() {
            const shell = makeShell("/", false, true, { "/info": "data/BrokenScreen.qml" });
            ignoreWarning(new RegExp(".*NoSuchType.*"));
            shell.navigator.push("/info");
            const error = root.childNamed(shell, "errorScreen");
            tryCompare(error, "visible", true);
            // Retry while the failure persists: the error screen returns.
            ignoreWarning(new RegExp(".*NoSuchType.*"));
            mouseClick(root.childNamed(error, "retryButton"));
            tryCompare(error, "visible", true);
            const map = Object.assign({}, shell.screens);
            map["/info"] = { source: Qt.resolvedUrl("data/SearchScreen.qml") };
            shell.screens = map;
            mouseClick(root.childNamed(error, "retryButton"));
            tryCompare(error, "visible", false);
            compare(shell.navigator.path, "/info");
            verify(shell.currentScreen !== null);
        }

        function test_back_at_first_entry() {
            const shell = makeShell("/", false, true);
            compare(shell.navigator.history, ["/"]);
            Router.back();
            compare(shell.navigator.position, 0);
            compare(shell.navigator.path, "/");
            Router.push("/info");
            Router.back();
            compare(shell.navigator.path, "/");
        }

        function test_toasts_outlive_navigation() {
            const shell = makeShell("/", false, true);
            Toast.success("gespeichert");
            Router.push("/recipes/abc");
            compare(Toast.toasts.count, 1);
            compare(shell.navigator.params.id, "abc");
            Toast.clear();
        }

        function test_delete_account_data() {
            return [
                { tag: "success", fails: false, open: false, toasts: 0 },
                { tag: "failure", fails: true, open: true, toasts: 1 }
            ];
        }

        function test_delete_account(data) {
            const shell = makeShell("/profile/edit", true, true);
            shell.auth.deleteFails = data.fails;
            mouseClick(root.childNamed(shell, "userMenuButton"));
            const item = root.childNamed(T.Overlay.overlay, "menuDeleteAccount");
            mouseClick(item);
            let dialog = null;
            tryVerify(function () {
                dialog = root.childNamed(T.Overlay.overlay, "deleteConfirm");
                return dialog !== null && dialog.visible;
            });
            mouseClick(dialog);
            tryCompare(Toast.toasts, "count", data.toasts);
            tryVerify(function () { return (root.childNamed(T.Overlay.overlay, "deleteConfirm") !== null) === data.open; });
            compare(shell.navigator.path, data.fails ? "/profile/edit" : "/login");
        }
    }
}
