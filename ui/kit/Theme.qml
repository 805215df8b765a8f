pragma Singleton
import QtQuick

// The design tokens every kit widget and screen draws with: colours, type
// scale, radii, shadows, focus ring and the few forms that change when the
// system asks for dark colours.
QtObject {
    id: theme

    // Colours (light surfaces; the tokens stay the same in dark mode).
    readonly property color background: "#F5F5F5"
    readonly property color foreground: "#0A0A0A"
    readonly property color card: "#FFFFFF"
    readonly property color cardForeground: "#0A0A0A"
    readonly property color popover: "#FFFFFF"
    readonly property color popoverForeground: "#0A0A0A"
    readonly property color primary: "#FF8800"
    readonly property color primaryForeground: "#1A1A1A"
    readonly property color selection: "#2A5CA7"
    readonly property color selectionForeground: "#FFFFFF"
    readonly property color link: "#9D0691"
    readonly property color secondary: "#F5F5F5"
    readonly property color secondaryForeground: "#171717"
    readonly property color muted: "#F5F5F5"
    readonly property color mutedForeground: "#787878"
    readonly property color accent: "#F5F5F5"
    readonly property color accentForeground: "#171717"
    readonly property color destructive: "#DC2828"
    readonly property color border: "#E5E5E5"
    readonly property color input: "#E5E5E5"
    readonly property color ring: "#FF8800"
    readonly property color white: "#FFFFFF"

    // Fixed toast colours.
    readonly property color successToast: "#00A63E"
    readonly property color successToastBorder: "#008236"
    readonly property color errorToastBorder: "#C10007"

    // Radii: the base radius is 8 px.
    readonly property int radius: 8
    readonly property int radiusSm: radius - 4
    readonly property int radiusMd: radius - 2
    readonly property int radiusLg: radius
    readonly property int radiusXl: radius + 4

    // Type scale (pixel size / line height) and weights.
    readonly property int textXs: 12
    readonly property int textXsLine: 16
    readonly property int textSm: 14
    readonly property int textSmLine: 20
    readonly property int textBase: 16
    readonly property int textBaseLine: 24
    readonly property int textLg: 18
    readonly property int textLgLine: 28
    readonly property int textXl: 20
    readonly property int textXlLine: 28
    readonly property int text2xl: 24
    readonly property int text2xlLine: 32
    readonly property int text3xl: 30
    readonly property int text3xlLine: 36
    readonly property int weightNormal: Font.Normal
    readonly property int weightMedium: Font.Medium
    readonly property int weightSemiBold: Font.DemiBold
    readonly property int weightBold: Font.Bold

    // "Open Sans" when the system has it, else the system's sans-serif face.
    readonly property string fontFamily: Array.from(Qt.fontFamilies()).includes("Open Sans") ? "Open Sans" : "sans-serif"

    // Shadows as CSS-like layers: y offset, blur, spread, black alpha.
    readonly property var shadowXs: [{ y: 1, blur: 2, spread: 0, alpha: 0.05 }]
    readonly property var shadowSm: [{ y: 1, blur: 3, spread: 0, alpha: 0.1 }, { y: 1, blur: 2, spread: -1, alpha: 0.1 }]
    readonly property var shadowMd: [{ y: 4, blur: 6, spread: -1, alpha: 0.1 }, { y: 2, blur: 4, spread: -2, alpha: 0.1 }]
    readonly property var shadowLg: [{ y: 10, blur: 15, spread: -3, alpha: 0.1 }, { y: 4, blur: 6, spread: -4, alpha: 0.1 }]
    readonly property var shadowToast: [{ y: 4, blur: 12, spread: 0, alpha: 0.1 }]

    // Focus ring: 3 px of the ring colour at 50 %.
    readonly property int ringWidth: 3
    readonly property color ringColor: Qt.rgba(1.0, 0.533, 0.0, 0.5)
    readonly property color destructiveRing: alpha(destructive, 0.2)

    // Page container widths, from the narrowest breakpoint up.
    readonly property var containerWidths: [640, 768, 1024, 1280, 1536]

    // Dark preference, derived from the platform palette (a dark window colour).
    readonly property SystemPalette systemPalette: SystemPalette { colorGroup: SystemPalette.Active }
    property bool dark: systemPalette.window.hslLightness < 0.5

    function alpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a);
    }

    function containerWidth(windowWidth) {
        let w = windowWidth;
        for (let i = containerWidths.length - 1; i >= 0; --i) {
            if (windowWidth >= containerWidths[i])
                return containerWidths[i];
        }
        return w;
    }
}
