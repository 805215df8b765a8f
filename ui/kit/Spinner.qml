import QtQuick
import Loeffelstern.Kit

// The loading indicator: the one animation of the interface.
Icon {
    id: spinner
    name: "loader"
    size: 16
    color: Theme.mutedForeground
    Accessible.role: Accessible.Animation
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: spinner.visible
    }
}
