#include "text_viewer.h"

#include "qt_dialogs.h"
#include "text_rules.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {
std::function<void(const QString&)> g_opener;
} // namespace

void ShowTextViewer(const QString& path)
{
    auto* window = new QDialog(MainWidget(), Qt::Window);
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
    window->show();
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
