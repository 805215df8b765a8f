import QtQuick
import QtQuick.Layouts
import Loeffelstern.Kit
import Loeffelstern.Widgets

// Every kit widget in its variants and states, for screenshots.
Rectangle {
    id: root
    width: 1200
    height: 1000
    color: Theme.background

    component Caption: Text {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textXs
        color: Theme.mutedForeground
        Layout.preferredWidth: 90
    }

    ColumnLayout {
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16

        Repeater {
            model: ["default", "destructive", "outline", "white", "ghost"]
            delegate: RowLayout {
                required property string modelData
                spacing: 12
                Caption { text: parent.modelData }
                Button { variant: parent.modelData; text: "Speichern" }
                Button { variant: parent.modelData; size: "sm"; iconName: "plus"; text: "Neu" }
                Button { variant: parent.modelData; size: "icon"; iconName: "trash" }
                Button { variant: parent.modelData; text: "Deaktiviert"; enabled: false }
                Button { variant: parent.modelData; iconName: "send"; text: "Mit Icon" }
            }
        }

        RowLayout {
            spacing: 12
            Caption { text: "text field" }
            TextField { placeholderText: "Rezept suchen..."; Layout.preferredWidth: 200 }
            TextField { text: "Linsensuppe"; Layout.preferredWidth: 200 }
            TextField { text: "ungültig"; invalid: true; Layout.preferredWidth: 200 }
            TextField { text: "deaktiviert"; enabled: false; Layout.preferredWidth: 200 }
        }

        RowLayout {
            spacing: 12
            Caption { text: "label, select" }
            Label { text: "E-Mail" }
            Select { placeholder: "Einheit"; model: [{ value: "g", label: "g" }, { value: "kg", label: "kg" }] }
            Select { model: [{ value: "newest", label: "Neueste" }]; currentIndex: 0; size: "sm" }
            TextArea { placeholderText: "Zubereitungsschritt beschreiben..."; Layout.preferredWidth: 260 }
        }

        RowLayout {
            spacing: 12
            Caption { text: "badges, avatars" }
            Badge { text: "Hauptgericht" }
            Badge { variant: "secondary"; text: "Suppe" }
            Badge { variant: "outline"; text: "vegan" }
            Avatar { name: "Max Mustermann" }
            Avatar { name: "?" }
            Avatar { name: "Unbekannt"; width: 20; height: 20 }
            Avatar { name: "Anna Beispiel"; width: 80; height: 80 }
            Spinner {}
            Link { text: "Jetzt registrieren" }
        }

        RowLayout {
            spacing: 24
            Caption { text: "tabs, card" }
            TabBar {
                Layout.preferredWidth: 320
                TabButton { text: "Rezepte"; iconName: "book-open" }
                TabButton { text: "Favoriten"; iconName: "heart" }
            }
            Card {
                Layout.preferredWidth: 360
                CardHeader {
                    CardTitle { text: "Profil bearbeiten" }
                    CardDescription { text: "Eine Beschreibung in gedämpfter Farbe." }
                }
                CardContent {
                    Separator {}
                    Text { text: "Inhalt der Karte"; font.family: Theme.fontFamily; font.pixelSize: Theme.textSm }
                }
            }
        }

        RowLayout {
            spacing: 16
            Caption { text: "widgets" }
            NumberStepper { value: 4; label: "Portionen" }
            NumberStepper { value: 0; min: 0; label: "Minuten" }
            TagInput { Layout.preferredWidth: 260; tags: ["vegan", "schnell", "Sommer"]; label: "Tags" }
            Combobox { Layout.preferredWidth: 240; options: [{ value: "a", label: "Nord" }]; value: "a" }
            Combobox { Layout.preferredWidth: 240; options: [] }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 14
            Repeater {
                model: ["plus", "minus", "x", "check", "chevron-down", "chevron-up", "chevron-left", "chevron-right",
                    "chevrons-up-down", "arrow-left", "info", "pencil", "key", "trash", "log-out", "circle-check",
                    "octagon-x", "loader", "book-open", "heart", "heart-filled", "search", "clock", "more-horizontal",
                    "send", "camera", "upload", "user-circle", "instagram", "message-circle", "leaf", "sprout",
                    "calendar", "utensils-crossed"]
                delegate: Icon {
                    required property string modelData
                    name: modelData
                    size: 24
                    color: Theme.foreground
                }
            }
        }
    }

    Toaster { anchors.fill: parent }

    Component.onCompleted: {
        Toast.duration = 600000;
        Toast.success("Profil wurde aktualisiert.");
        Toast.error("Account konnte nicht gelöscht werden.");
    }
}
