pragma Singleton
import QtQuick

// The toasts of the window: Toast.success(text) and Toast.error(text) from
// anywhere. The list lives as long as the engine, so toasts outlive screen
// changes. Each toast goes away `duration` ms after it appeared; its time
// stands still while `paused` (set by the Toaster that shows them).
QtObject {
    id: service

    // Newest first: { toastId, kind: "success" | "error", text, remaining, deadline }.
    readonly property ListModel toasts: ListModel {}
    property int duration: 4000
    property bool paused: false
    property int nextId: 1

    function success(text) { return show("success", text); }
    function error(text) { return show("error", text); }

    function show(kind, text) {
        const id = nextId;
        nextId += 1;
        const now = Date.now();
        toasts.insert(0, { toastId: id, kind: kind, text: String(text),
                           remaining: duration, deadline: now + duration });
        schedule();
        return id;
    }

    function dismiss(id) {
        for (let i = 0; i < toasts.count; ++i) {
            if (toasts.get(i).toastId === id) {
                toasts.remove(i);
                break;
            }
        }
        schedule();
    }

    function clear() {
        toasts.clear();
        schedule();
    }

    onPausedChanged: {
        const now = Date.now();
        for (let i = 0; i < toasts.count; ++i) {
            const t = toasts.get(i);
            if (paused)
                toasts.setProperty(i, "remaining", Math.max(0, t.deadline - now));
            else
                toasts.setProperty(i, "deadline", now + t.remaining);
        }
        schedule();
    }

    function expire() {
        const now = Date.now();
        for (let i = toasts.count - 1; i >= 0; --i) {
            if (toasts.get(i).deadline <= now)
                toasts.remove(i);
        }
        schedule();
    }

    function schedule() {
        if (paused || toasts.count === 0) {
            timer.stop();
            return;
        }
        let earliest = Infinity;
        for (let i = 0; i < toasts.count; ++i)
            earliest = Math.min(earliest, toasts.get(i).deadline);
        timer.interval = Math.max(1, earliest - Date.now());
        timer.restart();
    }

    readonly property Timer timer: Timer {
        repeat: false
        onTriggered: service.expire()
    }
}
