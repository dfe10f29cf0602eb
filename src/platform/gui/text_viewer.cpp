#include "text_viewer.h"

#include "boxes_answered.h"
#include "qt_dialogs.h"
#include "text_rules.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

namespace ui {

namespace {

std::function<void(const QString&)> g_opener;

// A dialog-type window with the buttons of a main window: the window manager keeps a dialog above
// the window it belongs to and gives it the keyboard, where a plain window opened while another
// has the focus may be put behind it (a maximised main window then hides it).
constexpr Qt::WindowFlags kViewerFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

void Bring(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// A viewer shown while its handler still runs is followed, as a rule, by the run's last box; that
// box gives the focus back to the window under it, the modal dialog the run belongs to. So the
// viewer comes to the front again once the last box is answered, and once more when the program is
// back waiting on the clerk (a box's own loop does not count).
std::vector<QPointer<QWidget>> g_inFront;
bool g_idleArmed = false;

void BringKept()
{
    for (const QPointer<QWidget>& w : g_inFront)
        if (w && w->isVisible())
            Bring(w);
}

void BringWhenIdle()
{
    if (g_idleArmed)
        return;
    g_idleArmed = true;
    QTimer::singleShot(0, qApp, [] {
        g_idleArmed = false;
        if (BoxOpen())
            return; // the box's answer brings them and waits again
        BringKept();
        g_inFront.clear();
    });
}

void KeepInFront(QWidget* window)
{
    g_inFront.emplace_back(window);
    SetAfterBoxes([] {
        if (g_inFront.empty())
            return;
        BringKept();
        BringWhenIdle();
    });
    BringWhenIdle();
}

// A viewer opened from a modal dialog belongs to that dialog while it is open, so the dialog's
// modality does not block it; when the dialog goes it passes to the main window and stays open.
class ViewerOwner : public QObject {
public:
    ViewerOwner(QWidget* viewer, QWidget* modal) : QObject(viewer), viewer_(viewer), modal_(modal)
    {
        modal->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == modal_ && e->type() == QEvent::Hide) {
            modal_->removeEventFilter(this);
            const bool shown = viewer_->isVisible();
            viewer_->setParent(MainWidget(), kViewerFlags);
            if (shown)
                Bring(viewer_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* viewer_;
    QWidget* modal_;
};

} // namespace

void ShowTextViewer(const QString& path)
{
    QWidget* modal = QApplication::activeModalWidget();
    auto* window = new QDialog(modal ? modal : MainWidget(), kViewerFlags);
    if (modal)
        new ViewerOwner(window, modal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QFileInfo(path).fileName());
    auto* edit = new QPlainTextEdit(window);
    edit->setObjectName(QStringLiteral("TextViewer"));
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        edit->setPlainText(textrules::DecodeUtf8OrGbk(f.readAll()));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    window->resize(720, 540);
    // In front of the main window and the dialog it was opened from, ready for the keyboard, and
    // kept there past the boxes that still follow.
    Bring(window);
    KeepInFront(window);
}

void OpenTextEditor(const QString& path)
{
    if (g_opener) {
        g_opener(path);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowTextViewer(path);
}

void SetTextEditorOpener(std::function<void(const QString&)> opener) { g_opener = std::move(opener); }

} // namespace ui
