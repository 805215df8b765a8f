#pragma once
// The data API's select grammar:
//   items  := item ("," item)*
//   item   := "*" | [alias ":"] name ["!" hint]* ["(" items ")"]
// A name with a parenthesised list is an embedded relation.
#include <QList>
#include <QString>

namespace lf::devstack {

struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    QString alias;    // empty: the name
    QString name;
    QString hint;     // embed only: foreign key name or column
    QList<SelectItem> children;   // embed only

    QString outputName() const { return alias.isEmpty() ? name : alias; }
};

struct SelectParse {
    bool ok = false;
    QList<SelectItem> items;
    QString error;    // "unexpected ... expecting ..." on failure
};

SelectParse parseSelect(const QString &text);

} // namespace lf::devstack
