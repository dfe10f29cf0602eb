/*
 * Ties F1 and the help opener to one shared window. InstallHelpWindow registers ShowInWindow as
 * the opener and puts an event filter on the application; the filter finds the section for the
 * widget that got the key and passes it to help::Open. ShowInWindow then reuses or creates the
 * window held in g_window, and showFile loads the contents and the page into its two browsers.
 */
#include "help_window.h"

#include "help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <map>

namespace help {

namespace {

// Windows by object name and the page that explains them.
const std::map<QString, const char*>& sections()
{
    // The keys must equal the windows' object names exactly, case included: a window renamed
    // without its entry here falls back to a parent's section or to none.
    static const std::map<QString, const char*> table = {
        {QStringLiteral("NewTab"), "daily.html"},
        {QStringLiteral("FrmQuery"), "daily.html#navigate"},
        {QStringLiteral("FrmEdit"), "daily.html#reserves"},
        {QStringLiteral("FrmEditOver"), "daily.html#reserves"},
        {QStringLiteral("FrmKszl"), "daily.html#reserves"},
        {QStringLiteral("FrmZycl"), "daily.html#reserves"},
        {QStringLiteral("FrmViewOver"), "daily.html#reserves"},
        {QStringLiteral("FrmBrowseTJK"), "daily.html#reserves"},
        {QStringLiteral("FrmPrintSelect"), "daily.html#print"},
        {QStringLiteral("FrmPrintMany"), "daily.html#print"},
        {QStringLiteral("DataExport"), "exchange.html#bynumber"},
        {QStringLiteral("DataImport"), "exchange.html#bynumber"},
        {QStringLiteral("DataExportXzq"), "exchange.html#byregion"},
        {QStringLiteral("DataImportXzq"), "exchange.html#byregion"},
        {QStringLiteral("DataImportAll"), "exchange.html#append"},
        {QStringLiteral("DataXmlExport"), "exchange.html#xml"},
        {QStringLiteral("XMLImport"), "exchange.html#xml"},
        {QStringLiteral("DataCheck"), "checks.html#check"},
        {QStringLiteral("FrmCheckData"), "checks.html#check"},
        {QStringLiteral("DBDelete"), "checks.html#delete"},
        {QStringLiteral("DataDelete"), "checks.html#delete"},
        {QStringLiteral("FrmClearLX_PJ"), "checks.html#cleanup"},
        {QStringLiteral("DataModification"), "checks.html#modify"},
        {QStringLiteral("FrmCode"), "checks.html#settings"},
        {QStringLiteral("FrmPara"), "checks.html#settings"},
        {QStringLiteral("FrmSysView"), "checks.html#settings"},
        {QStringLiteral("Frm_Main"), "upgrade.html"},
    };
    return table;
}

// Becomes null by itself when the window is deleted, whether by closing, with its parent dialog or
// by ShowInWindow, so a null test is enough before each use.
QPointer<HelpWindow> g_window;

void ShowInWindow(const QString& target)
{
    // While a modal dialog is open, every other window is blocked: the help then belongs to that
    // dialog, or it could not be read.
    QWidget* modal = QApplication::activeModalWidget();
    // A help window that belongs elsewhere is dropped and built again as a child of the modal
    // dialog. It is deleted directly, so that g_window is already null at the next test; close()
    // would only schedule the deletion. With no modal dialog open, the existing window is reused
    // whatever its parent.
    if (g_window && modal && g_window->parentWidget() != modal && g_window != modal) {
        delete g_window;
    }
    if (!g_window) {
        g_window = new HelpWindow(modal);
        g_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_window->showFile(target);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

// F1 anywhere opens the help at the section of the window it was pressed in.
class F1Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1)
            return false;
        // Without a help file F1 is not swallowed and goes on to the widget as an ordinary key.
        if (ApplicationHelpFile().isEmpty())
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // An application filter also sees the key on its way to the native window object, which is
        // no QWidget. That pass is let through, and the help opens when the key reaches the widget
        // itself.
        if (!w)
            return false;
        help::Open(ApplicationHelpFile(), SectionForWindow(w));
        return true;
    }
};

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("帮助"));
    auto* splitter = new QSplitter(this);
    contents_ = new QTextBrowser(splitter);
    contents_->setObjectName(QStringLiteral("helpContents"));
    // With its own link handling off, the contents list stays in place when a link is clicked;
    // anchorClicked is still sent, and the connection below loads the link into the page browser.
    contents_->setOpenLinks(false);
    page_ = new QTextBrowser(splitter);
    page_->setObjectName(QStringLiteral("helpPage"));
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({260, 640});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(960, 680);
    connect(contents_, &QTextBrowser::anchorClicked, page_, [this](const QUrl& url) { page_->setSource(url); });
}

void HelpWindow::showFile(const QString& target)
{
    // "daily.html#print" gives the file "daily.html" and the anchor "print"; without a "#" the
    // anchor is empty. The anchor is set as the URL's fragment later, because fromLocalFile would
    // take the "#" as part of the file name.
    const QString file = target.section(QLatin1Char('#'), 0, 0);
    const QString anchor = target.section(QLatin1Char('#'), 1);
    const QUrl contentsUrl = QUrl::fromLocalFile(QFileInfo(file).dir().filePath(QStringLiteral("index.html")));
    // The contents are loaded again only when the help folder changes, so their scroll position
    // survives a jump to another page.
    if (contents_->source() != contentsUrl)
        contents_->setSource(contentsUrl);
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    page_->setSource(url);
}

void InstallHelpWindow()
{
    SetOpener(ShowInWindow);
    SetCloser([] {
        if (g_window)
            g_window->close();
    });
    static F1Filter* filter = nullptr;
    // Another call sets the opener and closer again but adds no second filter. The application
    // owns the filter; if there is no application yet, a later call can still install it.
    if (!filter && qApp) {
        filter = new F1Filter(qApp);
        qApp->installEventFilter(filter);
    }
}

HelpWindow* OpenHelpWindow() { return g_window; }

QString SectionForWindow(const QWidget* w)
{
    // The search climbs from the widget outwards and the nearest listed name wins: a field in a
    // FrmQuery whose parent is NewTab gives "daily.html#navigate", not "daily.html".
    for (const QObject* o = w; o; o = o->parent()) {
        const auto it = sections().find(o->objectName());
        if (it != sections().end())
            return QString::fromUtf8(it->second);
    }
    return {};
}

} // namespace help
