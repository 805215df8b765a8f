pragma Singleton
import QtQuick

// Stand-in for the `Rules` singleton of Loeffelstern.Rules, with the same
// signatures, used until that module is part of the build. Each function
// here is replaced by a call to Rules once it is.
QtObject {
    readonly property var avatarColors: ["#1D738A", "#429FA1", "#74056F", "#9B0687", "#285DA7"]
    readonly property int comboboxShownMax: 50

    function initialsOf(name) {
        const words = String(name).trim().split(/\s+/).filter(w => w.length > 0);
        if (words.length === 0)
            return "?";
        const first = words[0].charAt(0);
        const result = words.length > 1 ? first + words[words.length - 1].charAt(0) : first;
        return result.toUpperCase();
    }

    function avatarColorOf(name) {
        const s = String(name);
        let h = 0;
        for (let i = 0; i < s.length; ++i)
            h = (Math.imul(h, 31) + s.charCodeAt(i)) | 0;
        return avatarColors[Math.abs(h) % 5];
    }

    function stepperCommitValue(entryText, min) {
        const m = /^\s*([+-]?\d+)/.exec(String(entryText));
        if (m === null)
            return null;
        const n = parseInt(m[1], 10);
        return n >= min ? n : null;
    }

    function tagInputAdd(tags, entryText) {
        const t = String(entryText).trim();
        if (t.length === 0 || tags.indexOf(t) >= 0)
            return null;
        return tags.concat([t]);
    }

    function comboboxFilter(options, search) {
        const needle = String(search).toLowerCase();
        const shown = [];
        let matching = 0;
        for (let i = 0; i < options.length; ++i) {
            const o = options[i];
            if (needle.length === 0 || String(o.label).toLowerCase().indexOf(needle) >= 0) {
                if (matching < comboboxShownMax)
                    shown.push(o);
                ++matching;
            }
        }
        return { shown: shown, moreCount: Math.max(0, matching - comboboxShownMax) };
    }
}
