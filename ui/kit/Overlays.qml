pragma Singleton
import QtQuick

// Counts the kit's open dialogs and pop-ups (menus, select lists, popovers,
// comboboxes), so window-wide keys such as Escape-back can stand aside
// while one of them is open. Tooltips and toasts do not count.
QtObject {
    property int openCount: 0
    readonly property bool anyOpen: openCount > 0

    function opened() { openCount += 1; }
    function closed() { openCount = Math.max(0, openCount - 1); }
}
