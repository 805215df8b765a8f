import QtQuick
import QtQuick.Templates as T
import Loeffelstern.Kit
import Loeffelstern.I18n
import Loeffelstern.State

// The header's user menu: a round avatar button opening seven entries.
T.AbstractButton {
    id: control

    property var auth: null

    readonly property var profile: auth && auth.profile ? auth.profile : ({})
    readonly property string displayName: profile.display_name ? String(profile.display_name) : ""
    readonly property string avatarPath: profile.avatar_path ? String(profile.avatar_path) : ""

    objectName: "userMenuButton"
    implicitWidth: 32
    implicitHeight: 32
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ButtonMenu
    AccessibleState.role: Accessible.ButtonMenu
    AccessibleState.expandable: true
    AccessibleState.expanded: menu.opened
    Accessible.name: displayName !== "" ? displayName : "?"

    onClicked: menu.opened ? menu.close() : menu.open()

    contentItem: Avatar {
        objectName: "userAvatar"
        width: 32
        height: 32
        name: control.displayName !== "" ? control.displayName : "?"
        source: ImageFiles.avatarAddress(control.avatarPath)
        description: control.displayName
    }
    background: Item {
        FocusRing {
            visible: control.visualFocus
            baseRadius: 16
        }
    }

    DropdownMenu {
        id: menu
        objectName: "userMenu"
        align: "end"
        minimumWidth: 192
        width: 192

        DropdownMenuItem {
            objectName: "menuInfo"
            iconName: "info"
            text: I18n.t("tabs.info")
            onActivated: Router.push("/info")
        }
        DropdownMenuSeparator {}
        DropdownMenuItem {
            objectName: "menuEditProfile"
            iconName: "pencil"
            text: I18n.t("account.editProfile.title")
            onActivated: Router.push("/profile/edit")
        }
        DropdownMenuItem {
            objectName: "menuChangePassword"
            iconName: "key"
            text: I18n.t("account.changePassword.title")
            onActivated: Router.push("/profile/change-password")
        }
        DropdownMenuSeparator {}
        DropdownMenuItem {
            objectName: "menuDeleteAccount"
            iconName: "trash"
            destructive: true
            text: I18n.t("account.deleteAccount.menuItem")
            onActivated: deleteDialog.open()
        }
        DropdownMenuItem {
            objectName: "menuLogout"
            iconName: "log-out"
            text: I18n.t("auth.logout")
            // A failed sign-out is not caught: nothing is shown.
            onActivated: control.auth.signOut()
        }
    }

    DeleteAccountDialog {
        id: deleteDialog
        auth: control.auth
        opener: control
    }
}
