#pragma once
// The date rule's texts an import gathered, told once it is over.
#include <QStringList>

namespace exchange {

// One box and the list as a report beside the registration database.
void TellDateNotes(const QStringList& notes);

} // namespace exchange
