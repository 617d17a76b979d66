#pragma once

#include <QString>
#include <QStringList>

namespace tavo {

// The names in a file dialog's name field. The dialog shows one highlighted
// file as its bare name, and several as "a" "b" "c": each in double quotes,
// one space apart, without escaping a double quote inside a name. A user
// types either form.

// The field's text for these names, as the dialog writes it.
QString JoinedNames(const QStringList& names);

// The names of a field's text. A text that does not begin with a double quote
// is one name, quotes and all. One that does is a list of quoted names: a
// double quote ends a name only where the text ends or, after spaces, the
// next name's quote begins, so that a name such as
//   lettera, "Firenze" 1.png
// stays whole. A text that reads as no such list is one name too. Empty
// names are left out.
QStringList SplitTypedNames(const QString& text);

} // namespace tavo
