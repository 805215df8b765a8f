import QtQuick
import QtQuick.Layouts
import Loeffelstern.Kit
import Loeffelstern.Widgets

// The open forms of the pop-up widgets, for screenshots.
Rectangle {
    id: root
    width: 1200
    height: 800
    color: Theme.background

    Button {
        id: menuButton
        x: 40
        y: 40
        variant: "outline"
        text: "Menü"
        DropdownMenu {
            id: menu
            width: 192
            DropdownMenuItem { iconName: "info"; text: "Info" }
            DropdownMenuSeparator {}
            DropdownMenuItem { iconName: "pencil"; text: "Profil bearbeiten" }
            DropdownMenuItem { iconName: "key"; text: "Passwort ändern" }
            DropdownMenuSeparator {}
            DropdownMenuItem { iconName: "trash"; text: "Account löschen"; destructive: true }
            DropdownMenuItem { iconName: "log-out"; text: "Abmelden" }
        }
    }

    Select {
        id: select
        x: 300
        y: 120
        model: [{ value: "g", label: "g" }, { value: "kg", label: "kg" }, { value: "ml", label: "ml" }, { value: "l", label: "l" }]
        currentIndex: 2
    }

    Button {
        id: tipped
        x: 520
        y: 80
        size: "sm"
        iconName: "plus"
        text: "Neu"
        Tooltip { text: "Cmd/Ctrl+N"; shown: true }
    }

    Combobox {
        id: combo
        x: 700
        y: 40
        width: 260
        value: "o3"
        options: {
            const l = [];
            for (let i = 0; i < 120; ++i)
                l.push({ value: "o" + i, label: "Voduvudedizuvad " + i });
            return l;
        }
    }

    Button {
        x: 40
        y: 420
        variant: "white"
        text: "Popover"
        Popover {
            id: popover
            Text { text: "Ein schwebendes Feld"; font.family: Theme.fontFamily; font.pixelSize: Theme.textSm }
        }
    }

    Dialog {
        id: dialog
        title: "Account löschen"
        description: "Möchtest du deinen Account wirklich löschen? Deine Rezepte und Kommentare bleiben erhalten."
        footer: [
            Button { variant: "outline"; text: "Abbrechen" },
            Button { variant: "destructive"; text: "Endgültig löschen" }
        ]
    }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            if (Qt.application.arguments.indexOf("--dialog") >= 0) {
                dialog.open();
            } else {
                menu.open();
                select.popup.open();
                combo.popup.open();
                popover.open();
            }
        }
    }
}
