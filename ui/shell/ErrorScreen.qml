import QtQuick
import QtQuick.Layouts
import Loeffelstern.Kit
import Loeffelstern.I18n

// Replaces the whole window when building the interface failed.
Rectangle {
    id: screen
    signal retry()

    objectName: "errorScreen"
    color: Theme.background

    Card {
        width: Math.min(448, screen.width - 32)
        anchors.centerIn: parent

        CardHeader {
            CardTitle {
                text: I18n.t("common.errorBoundaryTitle")
                horizontalAlignment: Text.AlignHCenter
            }
        }
        CardContent {
            spacing: 16
            Text {
                Layout.fillWidth: true
                text: I18n.t("common.errorBoundaryMessage")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.mutedForeground
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
            }
            Button {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                text: I18n.t("common.errorBoundaryRetry")
                onClicked: screen.retry()
            }
        }
    }
}
