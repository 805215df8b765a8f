import QtQuick

Item {
    property string path
    property var params
    NoSuchType {}
}
