#pragma once
// "The text editor" that shows a report: the desktop's opener for text files, and when the desktop
// has none, a read-only viewer window of our own. The caller does not wait for it.
#include <QString>
#include <functional>

namespace ui {

void OpenTextEditor(const QString& path);
// Tests replace the whole opener; empty: the desktop's, then the viewer.
void SetTextEditorOpener(std::function<void(const QString&)> opener);

// The read-only viewer alone (a non-modal window that deletes itself when closed).
void ShowTextViewer(const QString& path);

} // namespace ui
