#include "long_run.h"

#include "errors.h"
#include "qt_dialogs.h"
#include "run_pulse.h"
#include "ui_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

bool IsInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

bool Within(QObject* target, const QWidget* ancestor)
{
    if (!ancestor)
        return false;
    for (QObject* o = target; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

} // namespace

LongRun::LongRun(QWidget* window, QWidget* standIn) : window_(window), standIn_(standIn) {}

LongRun::~LongRun() { end(); }

void LongRun::begin()
{
    if (!run::Begin([] { QCoreApplication::processEvents(QEventLoop::AllEvents); }))
        return; // a run inside a run: the outer one keeps the window alive
    armed_ = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        blocked_.emplace_back(w);
    if (qApp)
        qApp->installEventFilter(this);
    if (!window_)
        return;
    QWidget* parent = standIn_ ? standIn_->parentWidget() : window_.data();
    stop_ = new QPushButton(QStringLiteral("停 止"), parent);
    stop_->setObjectName(QStringLiteral("cmdStop"));
    stop_->setAutoDefault(false);
    if (standIn_) {
        stop_->setGeometry(standIn_->geometry());
        standInWasVisible_ = !standIn_->isHidden();
        standIn_->hide();
    } else {
        const QSize size = stop_->sizeHint();
        stop_->setGeometry(parent->width() - size.width() - 8, parent->height() - size.height() - 8, size.width(),
                           size.height());
    }
    stop_->setCursor(Qt::ArrowCursor);
    QObject::connect(stop_, &QPushButton::clicked, [] { run::RequestStop(); });
    stop_->show();
    stop_->raise();
}

void LongRun::end()
{
    if (!armed_)
        return;
    armed_ = false;
    run::End();
    if (qApp)
        qApp->removeEventFilter(this);
    for (const QPointer<QWidget>& box : askBoxes_)
        if (box) {
            box->hide();
            box->deleteLater();
        }
    askBoxes_.clear();
    blocked_.clear();
    if (stop_)
        delete stop_.data();
    if (standIn_ && standInWasVisible_)
        standIn_->show();
}

bool LongRun::run(const std::function<void()>& work)
{
    begin();
    try {
        work();
    } catch (...) {
        const bool stopped = run::StopRequested();
        end();
        if (stopped)
            return false;
        throw;
    }
    end();
    return true;
}

bool LongRun::allowed(QObject* target) const
{
    if (Within(target, stop_))
        return true;
    for (const QPointer<QWidget>& box : askBoxes_)
        if (Within(target, box))
            return true;
    const QWidget* window = static_cast<QWidget*>(target)->window();
    for (const QPointer<QWidget>& w : blocked_)
        if (w == window)
            return false;
    return true;
}

// Not a modal box: the run goes on while the question is open, and holds no lock waiting on it.
void LongRun::askStop()
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("提示"), QString::fromUtf8(kStopFirstText),
                                QMessageBox::NoButton, window_ ? window_.data() : MainWidget());
    box->addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box->addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box->setDefaultButton(no);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [box](QAbstractButton* b) {
        if (box->buttonRole(b) == QMessageBox::YesRole)
            run::RequestStop();
    });
    askBoxes_.emplace_back(box);
    box->show();
}

bool LongRun::eventFilter(QObject* watched, QEvent* event)
{
    if (!armed_ || !watched->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) {
        if (allowed(watched))
            return false;
        auto* w = static_cast<QWidget*>(watched);
        event->ignore();
        if (w == window_ || w == MainWidget() || w->isWindow())
            askStop();
        return true;
    }
    if (!IsInput(type) || allowed(watched))
        return false;
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        Within(watched, window_))
        run::RequestStop();
    return true;
}

void LaterBoxes::message(const QString& prompt, int style, const QString& title)
{
    boxes_.emplace_back([prompt, style, title] { MsgBox(prompt, style, title); });
}

void LaterBoxes::error(const std::exception& e)
{
    if (run::StopRequested())
        throw;
    if (const auto* app = dynamic_cast<const platform::AppError*>(&e))
        boxes_.emplace_back([copy = *app] { ShowError(copy); });
    else
        boxes_.emplace_back([what = QString::fromUtf8(e.what())] {
            ShowError(platform::err::kNoNumber, QString::fromUtf8(platform::kAppSource), what);
        });
}

void LaterBoxes::show()
{
    auto boxes = std::move(boxes_);
    boxes_.clear();
    for (const auto& box : boxes)
        box();
}

bool RunLong(QWidget* window, QWidget* standIn, const std::function<void()>& work)
{
    LongRun guard(window, standIn);
    return guard.run(work);
}

void TellStopped(const QString& title) { MsgBox(QString::fromUtf8(kStoppedText), vbOKOnly | vbInformation, title); }

} // namespace ui
