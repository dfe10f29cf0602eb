#pragma once
// The date rule's texts an import gathered, told once it is over.
#include <QStringList>

namespace exchange {

// One box and the list as a report beside the registration database; the source is the imported file.
void TellDateNotes(const QStringList& notes, const QString& source);

} // namespace exchange
