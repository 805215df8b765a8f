import QtQuick
import Loeffelstern.Kit
import Loeffelstern.I18n

// Confirms and carries out the deletion of the member's account.
Dialog {
    id: dialog

    property var auth: null

    objectName: "deleteAccountDialog"
    title: I18n.t("account.deleteAccount.alertTitle")
    description: I18n.t("account.deleteAccount.alertMessage")

    function confirm() {
        dialog.auth.deleteAccount().then(function () {
            dialog.close();
        }, function (error) {
            console.error("[handleDeleteAccount] error:", error);
            Toast.error(I18n.t("account.deleteAccount.errorDeleteFailed"));
        });
    }

    footer: [
        Button {
            objectName: "deleteCancel"
            variant: "outline"
            text: I18n.t("common.cancel")
            onClicked: dialog.close()
        },
        Button {
            objectName: "deleteConfirm"
            variant: "destructive"
            text: I18n.t("account.deleteAccount.alertConfirm")
            onClicked: dialog.confirm()
        }
    ]
}
