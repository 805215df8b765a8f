import QtQuick
import QtTest
import Loeffelstern.Kit

Item {
    id: root
    width: 800
    height: 600

    Button {
        id: opener
        x: 20
        y: 20
        text: "open"
        onClicked: dialog.open()
    }

    Dialog {
        id: dialog
        title: "Title"
        description: "Description"
        footer: [
            Button { id: first; objectName: "first"; variant: "outline"; text: "a" },
            Button { id: second; objectName: "second"; text: "b" }
        ]
    }

    Button {
        id: menuTrigger
        x: 300
        y: 20
        text: "menu"
        onClicked: menu.open()
        DropdownMenu {
            id: menu
            DropdownMenuItem {
                id: entry
                text: "Entry"
                iconName: "info"
                property bool menuOpenWhenRun: true
                property int runs: 0
                onActivated: { menuOpenWhenRun = menu.visible; runs += 1; }
            }
            DropdownMenuSeparator {}
            DropdownMenuItem { text: "Other"; destructive: true }
        }
    }

    Button { id: target; x: 20; y: 200; text: "target"; property int clicks: 0; onClicked: clicks += 1 }

    Avatar { id: avatar; x: 20; y: 300; name: "Max Mustermann" }

    Toaster { id: toaster; anchors.fill: parent }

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

    function insideDialog(item) {
        for (let p = item; p; p = p.parent) {
            if (p === dialog.contentItem)
                return true;
        }
        return false;
    }

    TestCase {
        name: "Dialog"
        when: windowShown

        function test_closes_and_returns_focus_data() {
            return [
                { tag: "Escape", how: "escape" },
                { tag: "press on the layer", how: "layer" },
                { tag: "close button", how: "button" }
            ];
        }

        function test_closes_and_returns_focus(data) {
            opener.forceActiveFocus();
            mouseClick(opener);
            tryCompare(dialog, "opened", true);
            verify(root.insideDialog(root.Window.activeFocusItem), "focus moves into the dialog");
            if (data.how === "escape")
                keyClick(Qt.Key_Escape);
            else if (data.how === "layer")
                mouseClick(root, 5, root.height - 5);
            else
                mouseClick(root.childNamed(dialog.contentItem, "dialogCloseButton"));
            tryCompare(dialog, "visible", false);
            tryCompare(opener, "activeFocus", true);
        }

        function test_tab_stays_inside() {
            opener.forceActiveFocus();
            dialog.open();
            tryCompare(dialog, "opened", true);
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab);
                verify(root.insideDialog(root.Window.activeFocusItem), "Tab " + i);
            }
            keyClick(Qt.Key_Backtab);
            verify(root.insideDialog(root.Window.activeFocusItem));
            dialog.close();
            tryCompare(opener, "activeFocus", true);
            compare(Overlays.openCount, 0);
        }
    }

    TestCase {
        name: "DropdownMenu"
        when: windowShown

        function test_acts_after_closing_data() {
            return [{ tag: "pointer", keys: false }, { tag: "keyboard", keys: true }];
        }

        function test_acts_after_closing(data) {
            entry.runs = 0;
            entry.menuOpenWhenRun = true;
            menu.open();
            tryCompare(menu, "opened", true);
            compare(Overlays.openCount, 1);
            if (data.keys) {
                keyClick(Qt.Key_Down);
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(entry);
            }
            tryCompare(entry, "runs", 1);
            compare(entry.menuOpenWhenRun, false);
            compare(menu.visible, false);
            compare(Overlays.openCount, 0);
        }
    }

    TestCase {
        name: "Button"
        when: windowShown

        function test_disabled_ignores_clicks_data() {
            return ["default", "destructive", "outline", "white", "ghost"].map(v => ({ tag: v, variant: v }));
        }

        function test_disabled_ignores_clicks(data) {
            target.variant = data.variant;
            target.clicks = 0;
            target.enabled = false;
            compare(target.opacity, 0.5);
            mouseClick(target);
            compare(target.clicks, 0);
            target.enabled = true;
            mouseClick(target);
            compare(target.clicks, 1);
        }
    }

    TestCase {
        name: "Avatar"
        when: windowShown

        function test_fallback_data() {
            return [
                { tag: "no picture", source: "", picture: false },
                { tag: "picture that fails", source: Qt.resolvedUrl("data/missing.png"), picture: false },
                { tag: "picture that is not an image", source: Qt.resolvedUrl("tst_kit.qml"), picture: false },
                { tag: "picture that loads", source: "qrc:/Loeffelstern/Kit/icons/plus.svg", picture: true }
            ];
        }

        function test_fallback(data) {
            avatar.source = data.source;
            tryCompare(avatar, "showsPicture", data.picture);
            compare(avatar.initials, "MM");
            compare(avatar.fallbackColor, Qt.color("#429FA1"));
            avatar.source = "";
        }
    }

    TestCase {
        name: "Toaster"
        when: windowShown

        function visibleToasts() {
            const area = root.childNamed(toaster, "toastArea");
            let n = 0;
            for (let i = 0; i < area.children.length; ++i) {
                const c = area.children[i];
                if (c.visible && c.toastId !== undefined)
                    n += 1;
            }
            return n;
        }

        function test_three_visible() {
            Toast.clear();
            for (let i = 1; i <= 4; ++i)
                Toast.success("Toast " + i);
            compare(Toast.toasts.count, 4);
            compare(visibleToasts(), 3);
            compare(Toast.toasts.get(0).text, "Toast 4");
            Toast.clear();
        }

        function test_expires_and_pauses_while_pressed() {
            Toast.clear();
            Toast.duration = 150;
            Toast.error("Fehler");
            tryCompare(Toast.toasts, "count", 0, 2000);
            Toast.success("Halt");
            const area = root.childNamed(toaster, "toastArea");
            mousePress(area, area.width / 2, area.height / 2);
            wait(400);
            compare(Toast.toasts.count, 1);
            mouseRelease(area, area.width / 2, area.height / 2);
            mouseMove(root, 1, 1);
            tryCompare(Toast.toasts, "count", 0, 2000);
            Toast.duration = 4000;
        }
    }
}
