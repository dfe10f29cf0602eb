#pragma once
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace help {

// The program's help window: the contents on the left, the page on the right; links move between
// pages. One window for the whole program.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows `target` (a page of the help folder, with "#anchor" where it names one).
    void showFile(const QString& target);
    QTextBrowser* contents() const { return contents_; }
    QTextBrowser* page() const { return page_; }

private:
    QTextBrowser* contents_;
    QTextBrowser* page_;
};

// Makes the help window what shows the help, and F1 in every window of the program open it at the
// section of that window.
void InstallHelpWindow();
// The open help window, or null.
HelpWindow* OpenHelpWindow();
// The help page ("page.html#anchor") of a window, from the object names of it and of its parents;
// empty (the contents) when none has a section of its own.
QString SectionForWindow(const QWidget* w);

} // namespace help
