pragma Singleton
import QtQuick

// Navigation requests from anywhere in the interface (link buttons, cards,
// screens). The app shell listens and carries them out on its navigator.
QtObject {
    signal pushRequested(string path)
    signal replaceRequested(string path)
    signal backRequested()

    function push(path) { pushRequested(path); }
    function replace(path) { replaceRequested(path); }
    function back() { backRequested(); }
}
