/*
 * Builds a fixed-size dialog with a white title band, three lines of text and a confirm button,
 * and registers how to open it. The constructor sets up the window, then the controls, then
 * centres it. Positions are absolute twips with no layout, so a changed size or text means
 * checking the neighbouring coordinates by hand.
 */
#include "about.h"

#include "dialog_parts.h"
#include "main_window_port.h"
#include "qt_dialogs.h"
#include "twips.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// In twips, 1440 to the inch; at 96 dpi 15 twips make a pixel, which gives 386 by 224 pixels.
constexpr int kClientWidth = 5790;
constexpr int kClientHeight = 3360;

QLabel* makeText(const QString& text, const QString& family, double points, bool bold, QWidget* parent)
{
    // The parent owns the label. It has no useful position until the caller sets its geometry.
    auto* label = new QLabel(text, parent);
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

About::About(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("About"), QStringLiteral("关于Corvessa"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

void About::buildControls()
{
    using ui::SetTwipsGeometry;

    // The icon and the family name are children of the band, so their coordinates count from its
    // corner. The line drawn at 960 sits directly under it.
    QWidget* band = ui::AddWhiteBand(this, 0, 0, kClientWidth, 960);

    QLabel* picture = ui::AddStandardIcon(band, QStyle::SP_ComputerIcon, 240, 180, 600);
    picture->setObjectName(QStringLiteral("Picture1"));

    QLabel* family = makeText(QStringLiteral("Saltirene"), QStringLiteral("幼圆"), 15, true, band);
    family->setObjectName(QStringLiteral("lblFamily"));
    // The palette is copied, changed and set back, which recolours this label alone.
    QPalette grey = family->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    family->setPalette(grey);
    SetTwipsGeometry(family, 1080, 270, 4400, 420);

    QFrame* bandLine = ui::AddLine(this, 0, 960, kClientWidth, 15, QFrame::Plain);
    QPalette light = bandLine->palette();
    light.setColor(QPalette::WindowText, QColor(192, 192, 192));
    bandLine->setPalette(light);

    QLabel* series = makeText(QStringLiteral("Pellimor（一）"), QStringLiteral("宋体"), 10.5, false, this);
    series->setObjectName(QStringLiteral("lblSeries"));
    SetTwipsGeometry(series, 1080, 1260, 4400, 300);

    QLabel* name = makeText(QStringLiteral("Corvessa"), QStringLiteral("宋体"), 10.5, false, this);
    name->setObjectName(QStringLiteral("lblProduct"));
    QPalette red = name->palette();
    red.setColor(QPalette::WindowText, QColor(128, 0, 0));
    name->setPalette(red);
    SetTwipsGeometry(name, 1080, 1680, 4400, 300);

    QLabel* version = makeText(QStringLiteral("版本: 2.0"), QStringLiteral("宋体"), 10.5, false, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    SetTwipsGeometry(version, 1080, 2100, 4400, 300);

    // Starting at 120 and 240 narrower than the window, the line leaves 120 free on both sides.
    ui::AddLine(this, 120, 2640, kClientWidth - 240, 30);

    COMMAND1 = new QPushButton(QStringLiteral("确 定"), this);
    COMMAND1->setObjectName(QStringLiteral("COMMAND1"));
    SetTwipsGeometry(COMMAND1, 4320, 2820, 1215, 375);
    connect(COMMAND1, &QPushButton::clicked, this, [this] { COMMAND1_Click(); });
}

void About::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
}

void About::COMMAND1_Click() { close(); }

namespace shell {

void RegisterAboutBox()
{
    Windows().add(QStringLiteral("About"), [] {
        // The dialog lives on the stack for one showing, so each opening builds a new one and it
        // is gone before its parent could delete it.
        About dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace shell
