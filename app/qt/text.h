#pragma once
// Scenario texts are single-byte (Latin-1) in the records; these move them to and from Qt's strings.

#include <QLineEdit>
#include <QString>

#include <string>

namespace ovalune::app {

inline QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The text of a field as the records store it.
inline std::string bytes(const QLineEdit* e) { return e->text().toLatin1().toStdString(); }

} // namespace ovalune::app
