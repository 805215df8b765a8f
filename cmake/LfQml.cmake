# lf_register_qml_plugin(<backing-target> <plugin-class>)
# Records a QML module built as a static library so that the app and the QML
# tests link its plugin and import it (see lf_qml_imports in host/).
# Example: lf_register_qml_plugin(lf_i18n Loeffelstern_I18nPlugin)
function(lf_register_qml_plugin target class)
  set_property(GLOBAL APPEND PROPERTY LF_QML_PLUGIN_TARGETS ${target}plugin)
  set_property(GLOBAL APPEND PROPERTY LF_QML_PLUGIN_CLASSES ${class})
endfunction()

# lf_make_qml_imports(<target>): an object library that links every
# registered QML plugin and imports it statically. Link it into any
# executable that loads the app's QML modules.
function(lf_make_qml_imports target)
  get_property(targets GLOBAL PROPERTY LF_QML_PLUGIN_TARGETS)
  get_property(classes GLOBAL PROPERTY LF_QML_PLUGIN_CLASSES)
  set(src "// Generated: imports the app's static QML plugins.\n#include <QtQml/qqmlextensionplugin.h>\n")
  foreach(c ${classes})
    string(APPEND src "Q_IMPORT_QML_PLUGIN(${c})\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${src}")
  add_library(${target} OBJECT ${file})
  target_link_libraries(${target} PUBLIC Qt6::Qml ${targets})
endfunction()
