// Labels and message boxes draw a line's underscores, descenders and Chinese characters whole in the
// form's real fonts: a file name's "_" must not read as a blank.
#include "qt_dialogs.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Shown {
    std::unique_ptr<QWidget> window; // what is shown
    QWidget* drawn;                  // the label whose pixels are looked at
};

QImage Render(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w->render(&image);
    return image;
}

int InkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 220 ? 1 : 0;
    return count;
}

// The same label with room to spare below and above: what it draws when nothing can be cut.
QImage Uncut(const QLabel* label)
{
    QLabel copy;
    copy.setFont(label->font());
    copy.setTextFormat(label->textFormat());
    copy.setTextInteractionFlags(label->textInteractionFlags());
    copy.setWordWrap(label->wordWrap());
    copy.setAlignment(label->alignment());
    copy.setIndent(label->indent());
    copy.setMargin(label->margin());
    copy.setContentsMargins(label->contentsMargins());
    copy.setText(label->text());
    copy.ensurePolished();
    copy.resize(label->width(), label->height() + 20); // even: a centred text moves by whole pixels
    return Render(&copy);
}

class InkRoomTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN")))
            GTEST_SKIP() << "fonts-arphic-uming is not installed";
        ui::UseFormFont(); // as the programs' start does
    }
};

Shown LabelInLayout(const QString& text, bool bold, int wrapWidth)
{
    Shown s{std::make_unique<QWidget>(), nullptr};
    auto* layout = new QVBoxLayout(s.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    if (wrapWidth > 0) {
        label->setWordWrap(true);
        label->setFixedWidth(wrapWidth);
    }
    layout->addWidget(label);
    s.window->show();
    s.drawn = label;
    return s;
}

Shown MessageBoxLabel(const QString& text)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QStringLiteral("提示"));
    ui::SetMessageText(*box, text);
    box->setIcon(QMessageBox::Warning);
    box->show();
    QWidget* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return Shown{std::move(box), label};
}

TEST_F(InkRoomTest, TheUnderscoresOfAFileNameAreDrawnInEveryLabelAndBox)
{
    const QString line = QStringLiteral("追加导入未导入登记号_20261218_gy.txt");
    // Taller than the box's icon, so that the text alone sets the label's height.
    const QString boxText = QStringLiteral("共有3个登记号数据重复或有其它错误，未导入。\n另有2个日期型数据错误，已置为空值。\n"
                                           "请核对后再导入。\n清单已保存在文件“") + line + QStringLiteral("”中。");
    const struct Case {
        const char* name;
        QString text;
        std::function<Shown(const QString&)> show;
    } cases[] = {
        {"a one-line label", line, [](const QString& t) { return LabelInLayout(t, false, 0); }},
        {"a bold one-line label", line, [](const QString& t) { return LabelInLayout(t, true, 0); }},
        {"a wrapped label, the name on its last line", QStringLiteral("请指定导入数据库文件路径。") + line,
         [](const QString& t) { return LabelInLayout(t, false, 150); }},
        {"a message box, the name on its last line", boxText, [](const QString& t) { return MessageBoxLabel(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown shown = c.show(c.text);
        auto* label = qobject_cast<QLabel*>(shown.drawn);
        ASSERT_NE(label, nullptr);
        const int drawn = InkedPixels(Render(label));
        const int whole = InkedPixels(Uncut(label));
        // Every pixel of the line's ink, the underscores' included, lies inside the label.
        EXPECT_EQ(drawn, whole) << "label " << label->width() << "x" << label->height();
        EXPECT_GT(whole, 0);
    }
}

} // namespace
