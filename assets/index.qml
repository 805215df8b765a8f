import QtQuick
import QtQuick.Controls
import Loeffelstern.Host
import Loeffelstern.Shell

// The start page: the window "main" with the app shell in it. The host
// applies the window's title, sizes and icon and then shows it.
ApplicationWindow {
    id: window

    objectName: "main"
    title: Host.productName

    AppShell {
        anchors.fill: parent
        initialRoute: Host.initialRoute
    }
}
