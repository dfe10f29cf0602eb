#include "ink_room.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <algorithm>

namespace ui {

QMargins InkOverhang(const QFont& font)
{
    // The lowest marks of the texts the program shows: the underscore of file names, Latin
    // descenders, and Chinese characters and brackets that stand on or below the baseline.
    static const QString sample = QStringLiteral("_gjpqy|()【】（）追登记号量");
    const QFontMetrics fm(font);
    const QRect ink = fm.tightBoundingRect(sample);
    return QMargins(0, std::max(0, -ink.top() - fm.ascent()), 0, std::max(0, ink.bottom() + 1 - fm.descent()));
}

void MakeInkRoom(QLabel* label)
{
    const QMargins need = InkOverhang(label->font());
    QMargins m = label->contentsMargins();
    if (m.top() >= need.top() && m.bottom() >= need.bottom())
        return;
    m.setTop(std::max(m.top(), need.top()));
    m.setBottom(std::max(m.bottom(), need.bottom()));
    label->setContentsMargins(m);
}

namespace {

bool Holds(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && Holds(item->layout(), widget)))
            return true;
    }
    return false;
}

// A label a layout sizes takes the height its contents ask for, margins included. A label placed at
// a fixed size (the form's captions, the dialogs' texts placed in twips) keeps the room it was given,
// which margins would only take from its text.
bool SizedByLayout(const QLabel* label)
{
    const QWidget* parent = label->parentWidget();
    return parent && parent->layout() && Holds(parent->layout(), label);
}

class InkRoomFilter final : public QObject {
public:
    explicit InkRoomFilter(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kName)); }
    static constexpr const char* kName = "InkRoomFilter";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event of the program passes here: the type is looked at first.
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::FontChange)
            return false;
        if (auto* label = qobject_cast<QLabel*>(watched); label && SizedByLayout(label))
            MakeInkRoom(label);
        return false;
    }
};

} // namespace

void KeepLabelInkWhole()
{
    if (!qApp || qApp->findChild<QObject*>(QString::fromLatin1(InkRoomFilter::kName), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new InkRoomFilter(qApp));
}

} // namespace ui
