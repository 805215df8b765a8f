import QtQuick
import QtTest
import Loeffelstern.Kit
import Loeffelstern.I18n
import Loeffelstern.Widgets

Item {
    id: root
    width: 800
    height: 700

    NumberStepper {
        id: stepper
        x: 20
        y: 20
        label: "Portionen"
        property var reported: []
        onChange: (v) => reported.push(v)
    }

    // A form around the tag input: Enter must not reach it.
    Item {
        id: form
        x: 20
        y: 80
        width: 300
        height: 120
        property int submitted: 0
        Keys.onReturnPressed: submitted += 1
        TagInput {
            id: tags
            width: 300
            label: "Tags"
            property var reported: []
            onChange: (list) => reported.push(list)
        }
    }

    Combobox {
        id: combo
        x: 400
        y: 20
        width: 300
        placeholder: "Pick"
        property var reported: []
        onValueChange: (v) => reported.push(v)
    }

    Select {
        id: select
        x: 400
        y: 400
        width: 200
        placeholder: "Wählen"
        model: [{ value: "a", label: "Alpha" }, { value: "b", label: "Beta" }]
    }

    Button { id: elsewhere; x: 20; y: 600; text: "elsewhere" }
    Button { id: linkButton; x: 200; y: 600; text: "Zum Rezept"; to: "/recipe/1" }
    Link { id: link; x: 400; y: 600; text: "Anmelden" }

    function childNamed(item, name) {
        if (!item)
            return null;
        if (item.objectName === name)
            return item;
        const kids = item.children !== undefined ? item.children : [];
        for (let i = 0; i < kids.length; ++i) {
            const found = childNamed(kids[i], name);
            if (found)
                return found;
        }
        if (item.contentItem) {
            const inContent = childNamed(item.contentItem, name);
            if (inContent)
                return inContent;
        }
        return null;
    }

    function options(n) {
        const list = [];
        for (let i = 0; i < n; ++i)
            list.push({ value: "id" + i, label: "Option " + i });
        return list;
    }

    TestCase {
        name: "NumberStepper"
        when: windowShown

        function init() {
            stepper.reported = [];
            stepper.editing = false;
        }

        function test_minus_at_min() {
            stepper.min = 0;
            stepper.value = 0;
            const minus = root.childNamed(stepper, "decrease");
            compare(minus.enabled, false);
            mouseClick(minus);
            compare(stepper.reported, []);
            stepper.value = 1;
            mouseClick(minus);
            compare(stepper.reported, [0]);
            mouseClick(root.childNamed(stepper, "increase"));
            compare(stepper.reported, [0, 2]);
            stepper.min = 1;
        }

        function test_digit_key_starts_entry() {
            stepper.value = 4;
            const button = root.childNamed(stepper, "valueButton");
            button.forceActiveFocus();
            keyClick(Qt.Key_7);
            verify(stepper.editing);
            const field = root.childNamed(stepper, "entryField");
            compare(field.text, "7");
            verify(field.activeFocus);
            keyClick(Qt.Key_Return);
            compare(stepper.reported, [7]);
            verify(!stepper.editing);
        }

        function test_commit_data() {
            return [
                { tag: "0 below min 1", text: "0", reported: [] },
                { tag: "negative", text: "-3", reported: [] },
                { tag: "letters", text: "abc", reported: [] },
                { tag: "empty", text: "", reported: [] },
                { tag: "12abc", text: "12abc", reported: [12] },
                { tag: "3.7", text: "3.7", reported: [3] },
                { tag: "leading blanks", text: "  5", reported: [5] }
            ];
        }

        function test_commit(data) {
            stepper.min = 1;
            stepper.value = 4;
            mouseClick(root.childNamed(stepper, "valueButton"));
            const field = root.childNamed(stepper, "entryField");
            compare(field.text, "4");
            field.text = data.text;
            keyClick(Qt.Key_Return);
            compare(stepper.reported, data.reported);
            verify(!stepper.editing);
            compare(stepper.entryText, "4");
        }

        function test_blur_commits_and_escape_cancels() {
            stepper.value = 4;
            mouseClick(root.childNamed(stepper, "valueButton"));
            root.childNamed(stepper, "entryField").text = "9";
            elsewhere.forceActiveFocus();
            compare(stepper.reported, [9]);
            mouseClick(root.childNamed(stepper, "valueButton"));
            root.childNamed(stepper, "entryField").text = "8";
            keyClick(Qt.Key_Escape);
            compare(stepper.reported, [9]);
            verify(!stepper.editing);
        }
    }

    TestCase {
        name: "TagInput"
        when: windowShown

        function test_add_data() {
            return [
                { tag: "blanks around a known tag", tags: ["vegan"], text: "  vegan ", reported: [] },
                { tag: "case counts", tags: ["vegan"], text: "Vegan", reported: [["vegan", "Vegan"]] },
                { tag: "blank", tags: [], text: "   ", reported: [] },
                { tag: "no splitting at commas", tags: [], text: "a, b", reported: [["a, b"]] }
            ];
        }

        function test_add(data) {
            tags.tags = data.tags;
            tags.reported = [];
            form.submitted = 0;
            const field = root.childNamed(tags, "tagEntry");
            field.forceActiveFocus();
            field.text = data.text;
            keyClick(Qt.Key_Return);
            compare(tags.reported, data.reported);
            compare(field.text, "");
            compare(form.submitted, 0);
        }

        function test_blur_adds_and_cross_removes() {
            tags.tags = ["a", "b"];
            tags.reported = [];
            const field = root.childNamed(tags, "tagEntry");
            field.forceActiveFocus();
            field.text = "c";
            elsewhere.forceActiveFocus();
            compare(tags.reported, [["a", "b", "c"]]);
            waitForRendering(tags); // let the chips' row lay out
            const cross = root.childNamed(root.childNamed(tags, "chips").itemAt(0), "removeTag");
            compare(cross.Accessible.name, I18n.t("components.tagInput.removeTag", { tag: "a" }));
            mouseClick(cross);
            compare(tags.reported[1], ["b"]);
        }
    }

    TestCase {
        name: "Combobox"
        when: windowShown

        function init() {
            combo.options = root.options(1000);
            combo.value = null;
            combo.search = "";
            combo.reported = [];
        }

        function cleanup() {
            if (combo.open)
                keyClick(Qt.Key_Escape);
        }

        function openIt() {
            mouseClick(root.childNamed(combo, "comboboxTrigger"));
            tryCompare(combo, "open", true);
            return combo.popup;
        }

        function test_shows_fifty_and_more_line_data() {
            return [
                { tag: "1000 options", search: "", shown: 50, more: 950 },
                { tag: "51 matches", search: "Option 9", shown: 50, more: 61 },
                { tag: "exactly 1 beyond", search: "", options: 51, shown: 50, more: 1 },
                { tag: "nothing", search: "zzz", shown: 0, more: 0 }
            ];
        }

        function test_shows_fifty_and_more_line(data) {
            if (data.options)
                combo.options = root.options(data.options);
            combo.search = data.search;
            const popup = openIt();
            const list = root.childNamed(popup.contentItem, "comboboxList");
            compare(list.count, data.shown);
            compare(combo.filtered.moreCount, data.more);
            if (data.more > 0)
                compare(list.footerItem.text, I18n.t("components.combobox.moreResults", { count: data.more }));
            compare(root.childNamed(popup.contentItem, "comboboxNoResults").visible, data.shown === 0);
            keyClick(Qt.Key_Return);
            compare(combo.reported, data.shown === 0 ? [] : ["id" + (data.search === "Option 9" ? 9 : 0)]);
        }

        function test_keys_and_focus() {
            const trigger = root.childNamed(combo, "comboboxTrigger");
            const popup = openIt();
            verify(root.childNamed(popup.contentItem, "comboboxSearch").activeFocus);
            compare(combo.highlighted, 0);
            keyClick(Qt.Key_Up);
            compare(combo.highlighted, 0);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_J, Qt.ControlModifier);
            keyClick(Qt.Key_N, Qt.ControlModifier);
            compare(combo.highlighted, 3);
            keyClick(Qt.Key_K, Qt.ControlModifier);
            keyClick(Qt.Key_P, Qt.ControlModifier);
            compare(combo.highlighted, 1);
            keyClick(Qt.Key_End);
            compare(combo.highlighted, 49);
            keyClick(Qt.Key_Down);
            compare(combo.highlighted, 49);
            keyClick(Qt.Key_Home);
            compare(combo.highlighted, 0);
            // The search text survives closing without a pick.
            keyClick(Qt.Key_O);
            compare(combo.search, "o");
            keyClick(Qt.Key_Escape);
            tryCompare(combo, "open", false);
            verify(trigger.activeFocus);
            openIt();
            compare(combo.search, "o");
            keyClick(Qt.Key_Return);
            compare(combo.reported, ["id0"]);
            compare(combo.search, "");
            verify(trigger.activeFocus);
        }

        function test_press_outside_keeps_its_focus() {
            openIt();
            mouseClick(elsewhere);
            tryCompare(combo, "open", false);
            compare(combo.reported, []);
            verify(elsewhere.activeFocus || !root.childNamed(combo, "comboboxTrigger").activeFocus);
        }

        function test_pick_again_clears_and_placeholders() {
            combo.value = "id2";
            openIt();
            const list = root.childNamed(combo.popup.contentItem, "comboboxList");
            mouseClick(list.itemAtIndex(2));
            compare(combo.reported, [null]);
            combo.value = null;
            const text = root.childNamed(combo, "comboboxTrigger").contentItem.children[0];
            compare(text.text, "Pick");
            compare(text.color, Theme.mutedForeground);
            // A value that matches no option: the placeholder, not muted.
            combo.value = "unknown";
            compare(text.text, "Pick");
            compare(text.color, Theme.foreground);
        }
    }

    // What assistive technology hears of the pop-up triggers and links, also
    // when a screen reader starts after the items exist.
    TestCase {
        name: "AccessibleState"
        when: windowShown

        function initTestCase() {
            A11y.screenReaderStarts();
        }

        function test_roles_data() {
            return [
                { tag: "combobox trigger", item: () => root.childNamed(combo, "comboboxTrigger"), role: Accessible.ComboBox, name: "Pick" },
                { tag: "select", item: () => select, role: Accessible.ComboBox, name: "Wählen" },
                { tag: "button", item: () => elsewhere, role: Accessible.Button, name: "elsewhere" },
                { tag: "button as link", item: () => linkButton, role: Accessible.Link, name: "Zum Rezept" },
                { tag: "link", item: () => link, role: Accessible.Link, name: "Anmelden" }
            ];
        }

        function test_roles(data) {
            const s = A11y.state(data.item());
            compare(s.role, data.role);
            compare(s.name, data.name);
        }

        function test_expanded_state_data() {
            return [
                { tag: "combobox", trigger: () => root.childNamed(combo, "comboboxTrigger"), popup: () => combo.popup },
                { tag: "select", trigger: () => select, popup: () => select.popup }
            ];
        }

        function test_expanded_state(data) {
            const trigger = data.trigger();
            let s = A11y.state(trigger);
            verify(s.expandable);
            verify(!s.expanded && s.collapsed);

            mouseClick(trigger);
            tryCompare(data.popup(), "opened", true);
            s = A11y.state(trigger);
            verify(s.expanded && !s.collapsed);

            keyClick(Qt.Key_Escape);
            tryCompare(data.popup(), "visible", false);
            s = A11y.state(trigger);
            verify(!s.expanded && s.collapsed);
        }

        function test_plain_items_are_not_expandable() {
            verify(!A11y.state(elsewhere).expandable);
        }
    }
}
