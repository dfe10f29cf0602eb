#include "about.h"

#include "main_window_port.h"
#include "qt_dialogs.h"
#include "twips.h"

#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int kOuterWidth = 5880;
constexpr int kOuterHeight = 3765;
constexpr int kClientWidth = 5790;
constexpr int kClientHeight = 3360;

QLabel* makeText(const QString& text, const QString& family, double points, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QFrame* makeLine(QWidget* parent, QFrame::Shadow shadow)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(shadow);
    return line;
}

} // namespace

About::About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("关于Corvessa"));
    buildControls();
    Form_Load();
}

int About::px(int twips) const { return ui::TwipsToPixelsX(twips); }
int About::py(int twips) const { return ui::TwipsToPixelsY(twips); }

void About::buildControls()
{
    setFixedSize(px(kClientWidth), py(kClientHeight));
    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(px(left), py(top), px(width), py(height));
    };

    auto* band = new QWidget(this);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band->setPalette(pal);
    place(band, 0, 0, kClientWidth, 960);

    auto* picture = new QLabel(band);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(px(600), py(600)));
    place(picture, 240, 180, 600, 600);

    QLabel* family = makeText(QStringLiteral("Saltirene"), QStringLiteral("幼圆"), 15, true, band);
    family->setObjectName(QStringLiteral("lblFamily"));
    QPalette grey = family->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    family->setPalette(grey);
    place(family, 1080, 270, 4400, 420);

    QFrame* bandLine = makeLine(this, QFrame::Plain);
    QPalette light = bandLine->palette();
    light.setColor(QPalette::WindowText, QColor(192, 192, 192));
    bandLine->setPalette(light);
    place(bandLine, 0, 960, kClientWidth, 15);

    QLabel* series = makeText(QStringLiteral("Pellimor（一）"), QStringLiteral("宋体"), 10.5, false, this);
    series->setObjectName(QStringLiteral("lblSeries"));
    place(series, 1080, 1260, 4400, 300);

    QLabel* name = makeText(QStringLiteral("Corvessa"), QStringLiteral("宋体"), 10.5, false, this);
    name->setObjectName(QStringLiteral("lblProduct"));
    QPalette red = name->palette();
    red.setColor(QPalette::WindowText, QColor(128, 0, 0));
    name->setPalette(red);
    place(name, 1080, 1680, 4400, 300);

    QLabel* version = makeText(QStringLiteral("版本: 2.0"), QStringLiteral("宋体"), 10.5, false, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    place(version, 1080, 2100, 4400, 300);

    place(makeLine(this, QFrame::Sunken), 120, 2640, kClientWidth - 240, 30);

    COMMAND1 = new QPushButton(QStringLiteral("确 定"), this);
    COMMAND1->setObjectName(QStringLiteral("COMMAND1"));
    place(COMMAND1, 4320, 2820, 1215, 375);
    connect(COMMAND1, &QPushButton::clicked, this, [this] { COMMAND1_Click(); });
}

void About::Form_Load()
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - px(kOuterWidth)) / 2, area.top() + (area.height() - py(kOuterHeight)) / 2);
    }
}

void About::COMMAND1_Click() { close(); }

namespace shell {

void RegisterAboutBox()
{
    Windows().add(QStringLiteral("About"), [] {
        About dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace shell
