#include "qt_dialogs.h"

#include "ink_room.h"
#include "program.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QDateTime>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QLabel>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSpacerItem>
#include <QStyle>
#include <QTranslator>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace ui {

namespace {
ModalOpener g_opener;
QPointer<QWidget> g_main;

// The window manager shortens a title wider than its window: the box is made wide enough for its
// title beside the title bar's buttons.
void KeepTitleWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The title bar's icon and its three buttons, and the frame's corners.
    const int barButtons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 24;
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + barButtons;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QString SettingsFile() { return program::JoinPath(program::Folder(), QStringLiteral("dialogs.ini")); }

// The file list's size, type and date columns in Chinese whatever the environment's locale (a
// service account or a build machine runs with the C locale, which gives "Folder" and "17 Dec").
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : FileSizeText(info.size());
        case 2:
            return FileTypeText(info);
        case 3:
            return FileDateText(info.lastModified());
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const captions[] = {"名称", "大小", "类型", "修改日期"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// Each column wide enough for its caption and its longest kind of text, the names taking the rest.
void SizeFileColumns(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    const QFontMetrics fm(list->font());
    const int pad = 4 * fm.averageCharWidth();
    const QString widest[] = {QString(), FileSizeText(qint64(9999999) * 1024), QStringLiteral("ACCDB 文件"),
                              FileDateText(QDateTime(QDate(2026, 12, 28), QTime(23, 59)))};
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c) {
        const int caption = QFontMetrics(header->font()).horizontalAdvance(
                                list->model()->headerData(c, Qt::Horizontal).toString()) +
                            header->style()->pixelMetric(QStyle::PM_HeaderMargin) * 2 + 16;
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, std::max(caption, fm.horizontalAdvance(widest[c]) + pad));
    }
}

} // namespace

QString FileKind(const QString& filter)
{
    // The first pattern's extension names the kind: "MS Access Files(*.mdb)" is "mdb".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1).toLower() : QStringLiteral("file");
}

QString LastFolder(const QString& kind)
{
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    const QString folder = settings.value(QStringLiteral("LastFolder/") + kind).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QString StartPath(const QString& kind, const QString& proposed)
{
    const QFileInfo given(proposed);
    // A path the caller gives with its folder stays; a bare name goes to the folder used last.
    if (!proposed.isEmpty() && given.isAbsolute())
        return proposed;
    QString folder = LastFolder(kind);
    if (folder.isEmpty())
        folder = program::Folder();
    return proposed.isEmpty() ? folder : program::JoinPath(folder, proposed);
}

void RememberFolder(const QString& kind, const QString& chosen)
{
    if (chosen.isEmpty())
        return;
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("LastFolder/") + kind, QFileInfo(chosen).absolutePath());
}

void UseFormFont()
{
    InstallFontSubstitutes();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    KeepLabelInkWhole();
}

bool InstallQtTranslation()
{
    // Qt's own dialogs (files, printing, standard buttons) in Chinese.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void SetMessageText(QMessageBox& box, const QString& prompt)
{
    // The program's messages are plain text, whatever characters a file name brings. A box's text
    // that reacts to the mouse is drawn clipped to its lines' height, cutting the underscores off the
    // last line; plain text is drawn in the label's room, which holds the ink whole.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setTextInteractionFlags(Qt::NoTextInteraction);
}

int QtDialogs::msgBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(MainWidget());
    box.setWindowTitle(title);
    SetMessageText(box, prompt);
    switch (IconOf(style)) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct ButtonChoice {
        const char* text;
        QMessageBox::ButtonRole role;
        int answer;
    };
    std::vector<ButtonChoice> choices;
    switch (ButtonsOf(style)) {
    case vbOKCancel:
        choices = {{"确定", QMessageBox::AcceptRole, vbOK}, {"取消", QMessageBox::RejectRole, vbCancel}};
        break;
    case vbAbortRetryIgnore:
        choices = {{"终止", QMessageBox::RejectRole, vbAbort}, {"重试", QMessageBox::AcceptRole, vbRetry}, {"忽略", QMessageBox::AcceptRole, vbIgnore}};
        break;
    case vbYesNoCancel:
        choices = {{"是", QMessageBox::YesRole, vbYes}, {"否", QMessageBox::NoRole, vbNo}, {"取消", QMessageBox::RejectRole, vbCancel}};
        break;
    case vbYesNo:
        choices = {{"是", QMessageBox::YesRole, vbYes}, {"否", QMessageBox::NoRole, vbNo}};
        break;
    case vbRetryCancel:
        choices = {{"重试", QMessageBox::AcceptRole, vbRetry}, {"取消", QMessageBox::RejectRole, vbCancel}};
        break;
    default:
        choices = {{"确定", QMessageBox::AcceptRole, vbOK}};
        break;
    }
    std::vector<QPushButton*> buttons;
    for (const auto& c : choices)
        buttons.push_back(box.addButton(QString::fromUtf8(c.text), c.role));
    const int def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    if (def < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[static_cast<size_t>(def)]);
    KeepTitleWhole(box);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return choices[i].answer;
    // Closed with Esc or the close box: the cancel answer where there is one.
    for (const auto& c : choices)
        if (c.answer == vbCancel)
            return vbCancel;
    return choices.back().answer == vbNo ? vbNo : choices.front().answer;
}

QString FileSizeText(qint64 bytes)
{
    // Whole kilobytes, rounded up, as the clerks' file lists show sizes.
    return ChineseLocale().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

QString FileTypeText(const QFileInfo& info)
{
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix().toUpper();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
}

QString FileDateText(const QDateTime& when) { return when.toString(QStringLiteral("yyyy/M/d H:mm")); }

QLocale ChineseLocale() { return QLocale(QLocale::Chinese, QLocale::China); }

void PrepareFileDialog(QFileDialog& dialog)
{
    // Qt's own dialog, not the desktop's, so that it speaks Chinese as the rest of the program.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(ChineseLocale());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new ChineseFileColumns(&dialog));
    SizeFileColumns(dialog);
}

namespace {

QString RunFileDialog(QFileDialog& dialog)
{
    PrepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtDialogs::openFile(const QString& title, const QString& folder, const QString& filter, bool mustExist)
{
    const QString kind = FileKind(filter);
    QFileDialog dialog(MainWidget(), title, StartPath(kind, folder), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QString chosen = RunFileDialog(dialog);
    RememberFolder(kind, chosen);
    return chosen;
}

QString QtDialogs::saveFile(const QString& title, const QString& proposedPath, const QString& filter)
{
    const QString kind = FileKind(filter);
    QFileDialog dialog(MainWidget(), title, StartPath(kind, proposedPath), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString chosen = RunFileDialog(dialog);
    RememberFolder(kind, chosen);
    return chosen;
}

void QtDialogs::restorePointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

int showModal(QDialog& dialog)
{
    if (g_opener)
        return g_opener(dialog);
    return dialog.exec();
}

ModalOpener SetModalOpener(ModalOpener opener)
{
    ModalOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

void SetMainWidget(QWidget* widget) { g_main = widget; }
QWidget* MainWidget() { return g_main.data(); }

WaitPointer::WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitPointer::~WaitPointer() { restore(); }

void WaitPointer::restore()
{
    if (active_)
        QApplication::restoreOverrideCursor();
    active_ = false;
}

void InstallFontSubstitutes()
{
    // Ming and Kai faces with half-width Latin, as the form's boxes and cells were sized for; Noto
    // CJK where they are missing.
    const QStringList noto = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    const QStringList ming = QStringList{QStringLiteral("AR PL UMing CN")} + noto;
    QFont::insertSubstitutions(QStringLiteral("宋体"), ming);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), ming);
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), QStringList{QStringLiteral("AR PL UKai CN")} + noto);
}

} // namespace ui
