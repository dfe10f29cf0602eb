#include "long_run.h"

#include "errors.h"
#include "qt_dialogs.h"
#include "run_pulse.h"
#include "ui_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#if QL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace ui {

namespace {

// Every kind of input a window can take: keys and what an input method commits, pointers, wheels,
// drops, shortcuts and context menus.
bool IsInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::NativeGesture:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::WhatsThis:
    case QEvent::WhatsThisClicked:
        return true;
    default:
        return false;
    }
}

// An outside component's message or another posted message of the program.
bool IsMessage(QEvent::Type t) { return t >= QEvent::User && t <= QEvent::MaxUser; }

// The program's own timers (a QTimer, or what QTimer::singleShot leaves running); Qt's inner timers
// (painting, animation of a busy bar) go on.
bool IsProgramTimer(const QObject* o)
{
    return qobject_cast<const QTimer*>(o) || qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0;
}

bool Within(const QObject* target, const QObject* ancestor)
{
    if (!ancestor)
        return false;
    for (const QObject* o = target; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

// The window a target belongs to: a widget's window, or that of the nearest widget above an object
// (an action, a shortcut, a timer); none for an object outside every window.
const QWidget* WindowOf(const QObject* target)
{
    for (const QObject* o = target; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

// Once the run is over and the clerk has read what it told, the window whose close was confirmed
// closes, after the run's window when that is still open.
void CloseWhenFree(QPointer<QWidget> target, QPointer<QWidget> runWindow)
{
    if (!target)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != runWindow && modal != target) {
        QTimer::singleShot(100, qApp, [target, runWindow] { CloseWhenFree(target, runWindow); });
        return;
    }
    if (runWindow && runWindow != target && runWindow->isVisible()) {
        runWindow->close(); // the window's own close question, if it has one
        if (runWindow && runWindow->isVisible())
            return; // the clerk stays in it
        QTimer::singleShot(0, qApp, [target] { CloseWhenFree(target, nullptr); });
        return;
    }
    target->close();
}

#if QL_HAVE_XCB
// The window manager's close box arrives as WM_DELETE_WINDOW; Qt drops it for a window a modal one
// blocks, before any event reaches the program.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

xcb_atom_t DeleteWindowAtom()
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE)
        if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            atom = Atom(x11->connection(), "WM_DELETE_WINDOW");
    return atom;
}
#endif

} // namespace

LongRun::LongRun(QWidget* window, QWidget* standIn) : window_(window), standIn_(standIn) {}

LongRun::LongRun(QWidget* window, Stop stop) : window_(window), stopBy_(stop) {}

LongRun::~LongRun() { end(); }

void LongRun::begin()
{
    if (!run::Begin([] { QCoreApplication::processEvents(QEventLoop::AllEvents); })) {
        // A run inside a run: the outer one keeps the window alive and takes the stop.
        nested_ = true;
        return;
    }
    armed_ = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        blocked_.emplace_back(w);
    if (qApp) {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }
    if (stopBy_ == Stop::Never)
        run::NoStopFromHere();
    if (!window_ || stopBy_ != Stop::Button)
        return;
    run::SetPhaseObserver([this](const QString& name) {
        if (name.isEmpty())
            endPhase();
        else
            showPhase(name);
    });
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
    // Keys go to the run's window, whatever window had them: Esc there stops the run.
    QWidget* top = window_->window();
    if (QApplication::activeWindow() != top)
        top->activateWindow();
}

void LongRun::end()
{
    if (!armed_)
        return;
    armed_ = false;
    if (qApp) {
        qApp->removeEventFilter(this);
        qApp->removeNativeEventFilter(this);
    }
    run::SetPhaseObserver({});
    run::End();
    endPhase();
    if (phaseLabel_)
        delete phaseLabel_.data();
    if (ownPhaseBar_ && phaseBar_)
        delete phaseBar_.data();
    phaseBar_ = nullptr;
    // A stop question left unanswered is moot once the run is over, but the clerk asked to close:
    // that close goes ahead after what the run tells. The run's own window closes first anyway, so
    // another window asked for wins.
    const QWidget* ownWindow = window_ ? window_->window() : nullptr;
    for (const AskBox& ask : askBoxes_) {
        if (!ask.box)
            continue;
        const bool unanswered = ask.box->isVisible(); // 是 and 否 both close it
        if (unanswered && ask.closing && (!closeAfter_ || closeAfter_ == ownWindow))
            closeAfter_ = ask.closing;
        ask.box->hide();
        ask.box->deleteLater();
    }
    askBoxes_.clear();
    blocked_.clear();
    if (stop_)
        delete stop_.data();
    if (standIn_ && standInWasVisible_)
        standIn_->show();
    // What waited for the run reaches the program now, in the order it came.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& [receiver, event] : deferred)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    if (closeAfter_) {
        QPointer<QWidget> target = closeAfter_;
        QPointer<QWidget> runWindow = window_ ? window_->window() : nullptr;
        closeAfter_ = nullptr;
        QTimer::singleShot(0, qApp, [target, runWindow] { CloseWhenFree(target, runWindow); });
    }
}

bool LongRun::run(const std::function<void()>& work)
{
    begin();
    if (nested_) {
        // The outer run decides: its stop (or any error) goes on out of this work unabsorbed.
        work();
        return true;
    }
    try {
        work();
    } catch (...) {
        const bool stopped = run::StopRequested();
        const std::exception_ptr fault = run::TakeFault();
        end();
        if (fault)
            std::rethrow_exception(fault);
        if (stopped)
            return false;
        throw;
    }
    const std::exception_ptr fault = run::TakeFault();
    end();
    if (fault)
        std::rethrow_exception(fault);
    return true;
}

void LongRun::showPhase(const QString& name)
{
    if (!window_)
        return;
    if (!phaseBar_) {
        const QList<QProgressBar*> bars = window_->findChildren<QProgressBar*>();
        for (QProgressBar* bar : bars)
            if (!phaseBar_ || (bar->isVisibleTo(window_) && !phaseBar_->isVisibleTo(window_)))
                phaseBar_ = bar;
        if (!phaseBar_) {
            // Beside 停 止, on the window's bottom line.
            ownPhaseBar_ = true;
            QWidget* parent = stop_ ? stop_->parentWidget() : window_.data();
            phaseBar_ = new QProgressBar(parent);
            phaseBar_->setObjectName(QStringLiteral("runPhaseBar"));
            const QRect s = stop_ ? stop_->geometry() : QRect(parent->width() - 8, parent->height() - 32, 0, 24);
            const int width = std::min(s.left() - 16, 320);
            phaseBar_->setGeometry(std::max(8, s.left() - 8 - width), s.top(), std::max(width, 40), s.height());
        }
    }
    if (!inPhase_) {
        inPhase_ = true;
        phaseBarMin_ = phaseBar_->minimum();
        phaseBarMax_ = phaseBar_->maximum();
    }
    phaseBar_->setRange(0, 0); // busy
    phaseBar_->show();
    if (!phaseLabel_) {
        phaseLabel_ = new QLabel(phaseBar_);
        phaseLabel_->setObjectName(QStringLiteral("runPhase"));
        phaseLabel_->setAlignment(Qt::AlignCenter);
        phaseLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    phaseLabel_->setGeometry(phaseBar_->rect());
    phaseLabel_->setText(name);
    phaseLabel_->show();
    phaseLabel_->raise();
}

void LongRun::endPhase()
{
    if (!inPhase_)
        return;
    inPhase_ = false;
    if (phaseLabel_)
        phaseLabel_->hide();
    // The caller's counted progress takes the bar again; one it has not set yet keeps its range.
    if (phaseBar_ && phaseBar_->minimum() == 0 && phaseBar_->maximum() == 0)
        phaseBar_->setRange(phaseBarMin_, phaseBarMax_);
    if (ownPhaseBar_ && phaseBar_)
        phaseBar_->hide();
}

bool LongRun::blockedWindow(const QWidget* window) const
{
    for (const QPointer<QWidget>& w : blocked_)
        if (w == window)
            return true;
    return false;
}

bool LongRun::takesInput(QObject* target) const
{
    if (Within(target, stop_))
        return true;
    for (const AskBox& ask : askBoxes_)
        if (Within(target, ask.box))
            return true;
    const QWidget* window = WindowOf(target);
    return window && !blockedWindow(window);
}

bool LongRun::ownsRun(QObject* target) const { return takesInput(target) || Within(target, window_); }

// Not a modal box: the run goes on while the question is open, and holds no lock waiting on it.
void LongRun::askStop(QWidget* closing)
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("提示"), QString::fromUtf8(kStopFirstText),
                                QMessageBox::NoButton, window_ ? window_.data() : MainWidget());
    box->setObjectName(QStringLiteral("stopFirstQuestion"));
    box->addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box->addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box->setDefaultButton(no);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QPointer<QWidget> target(closing);
    QPointer<LongRun> self(this);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [self, box, target](QAbstractButton* b) {
        if (box->buttonRole(b) != QMessageBox::YesRole)
            return;
        run::RequestStop();
        if (self && run::StopRequested() && target)
            self->closeAfter_ = target;
    });
    askBoxes_.push_back({box, closing});
    box->show();
}

bool LongRun::eventFilter(QObject* watched, QEvent* event)
{
    if (!armed_)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Timer)
        return IsProgramTimer(watched) && !ownsRun(watched); // fires again at its next interval
    if (IsMessage(type)) {
        if (ownsRun(watched))
            return false;
        deferred_.emplace_back(watched, event->clone());
        return true;
    }
    if (type == QEvent::Close) {
        if (!watched->isWidgetType() || takesInput(watched))
            return false;
        auto* w = static_cast<QWidget*>(watched);
        event->ignore();
        if (w->isWindow())
            askStop(w);
        return true;
    }
    if (!IsInput(type) || takesInput(watched))
        return false;
    // Shortcuts reach actions and shortcut objects, not only widgets.
    if (!watched->isWidgetType() && type != QEvent::Shortcut)
        return false;
    if (type == QEvent::ShortcutOverride)
        event->accept(); // taken here: no shortcut of a blocked window fires
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        run::RequestStop();
    return true;
}

bool LongRun::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#if QL_HAVE_XCB
    if (!armed_ || eventType != "xcb_generic_event_t")
        return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* cm = static_cast<const xcb_client_message_event_t*>(message);
    if (cm->format != 32 || cm->data.data32[0] != DeleteWindowAtom())
        return false;
    for (const QPointer<QWidget>& w : blocked_)
        if (w && w->isVisible() && w->internalWinId() == cm->window) {
            askStop(w);
            return true;
        }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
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

bool ReadAlive(QWidget* window, const std::function<void()>& read)
{
    LongRun guard(window, LongRun::Stop::KeysOnly);
    return guard.run(read);
}

void BuildAlive(QWidget* window, const std::function<void()>& build)
{
    LongRun guard(window, LongRun::Stop::Never);
    guard.run(build);
}

void TellStopped(const QString& title) { MsgBox(QString::fromUtf8(kStoppedText), vbOKOnly | vbInformation, title); }

} // namespace ui
