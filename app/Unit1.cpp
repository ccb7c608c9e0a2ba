#include "app/Unit1.h"

#include "app/ErrorBox.h"
#include "app/ScreenPosition.h"
#include "app/UnreachableBox.h"
#include "control/PanelActions.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "settings/dialog/RigLinkDialog.h"
#include "settings/dialog/Unit2.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <qdrawutil.h>
#include <utility>

namespace tarvex {

namespace {

void ReportError(const std::exception& error) {
    ShowErrorBox(error.what());
}

} // namespace

TForm1::TForm1(TForm1Dependencies dependencies, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), dependencies_(std::move(dependencies)),
      store_(dependencies_.settingsFile), client_(new QWidget(this)),
      controls_(CreatePanelControls(*client_)),
      announcer_(*controls_.Label2, *controls_.Label6, *controls_.Label7),
      Timer1(blinkTimers_, Guarded([this] { Timer1Timer(*this); })),
      Timer2(blinkTimers_, Guarded([this] { Timer2Timer(*this); })),
      DelayedAskTxPWR(powerTimers_, Guarded([this] {
                          // A poll while the link is down would only bring a box every two seconds.
                          if (ShowLinkState())
                              power_.OnStartDelayedAskTxPWR(Rig());
                          else
                              DelayedAskTxPWR.SetInterval(0);
                      })),
      CustomValidTimer(powerTimers_, Guarded([this] { power_.OnCustomValidTimer(); })),
      power_(settings_, *this), powerHint_(controls_.ProgressBar1->toolTip().toStdString()) {
    setObjectName("Form1");
    // Without a title bar, the title is only what the taskbar shows: the program's title, with a named
    // instance's radio (TarvexApplication::NameInstance). Qt would add the program's name to any other
    // ("Rig1 - Tarvex").
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setFixedSize(PanelClientSize + QSize(2 * FrameWidth, 2 * FrameWidth));
    client_->setObjectName("ClientArea");
    client_->move(FrameWidth, FrameWidth);
    client_->installEventFilter(this);
    MoveToNativePosition(*this, DesignPosition);

    CreateMenu();
    WireControls();
    FormCreate();
    CreateSettingsDialog();
}

TForm1::~TForm1() {
    FormDestroy();
    // The settings dialog edits settings_, and the rig link calls back into this window: both go first.
    form2_.reset();
    rig_.reset();
}

void TForm1::CreateMenu() {
    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName("PopupMenu1");
    // With two panels on the desktop, the menu says whose it is.
    if (!dependencies_.rigName.isEmpty()) {
        QAction* caption = popupMenu1_->addAction(dependencies_.rigName);
        caption->setObjectName("RigName1");
        caption->setEnabled(false);
        popupMenu1_->addSeparator();
    }
    const auto addItem = [this](const char* name, const char* caption, void (TForm1::*handler)()) {
        QAction* item = popupMenu1_->addAction(caption);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, Guarded([this, handler] { (this->*handler)(); }));
        return item;
    };
    OnTop1 = addItem("OnTop1", "Always on top", &TForm1::OnTop1Click);
    OnTop1->setCheckable(true);
    OmniRigsettings1 = addItem("OmniRigsettings1", "OmniRig settings", &TForm1::OmniRigsettings1Click);
    addItem("Settings1", "Settings", &TForm1::Settings1Click);
    FollowRig2 = addItem("FollowRig2", "Follow Rig 2", &TForm1::FollowRig2Click);
    FollowRig2->setCheckable(true);
    FollowRig2->setVisible(false);
    addItem("close1", "Exit", &TForm1::Close1Click);
}

void TForm1::WireControls() {
    for (QPushButton* button : controls_.powerButtons) {
        const int tag = button->property(TagProperty).toInt();
        connect(button, &QPushButton::clicked, this,
                Guarded([this, tag] { power_.PowerButtonClick(Rig(), tag); }));
    }

    for (std::size_t i = 0; i < StepDeltas.size(); ++i)
        connect(controls_.stepButtons[i], &QPushButton::clicked, this,
                Guarded([this, delta = StepDeltas[i]] { TuneStep(Rig(), settings_, delta); }));

    const auto onClick = [this](PanelLabel* label, auto action) {
        connect(label, &PanelLabel::clicked, this, Guarded(action));
    };
    onClick(controls_.Label2, [this] { SelectVfo(Rig(), PM_VFOA); });
    onClick(controls_.Label3, [this] { SelectVfo(Rig(), PM_VFOA); });
    onClick(controls_.Label6, [this] { SelectVfo(Rig(), PM_VFOB); });
    onClick(controls_.Label8, [this] { SelectVfo(Rig(), PM_VFOB); });
    onClick(controls_.Label1, [this] { SendSplit(Rig(), settings_, PM_SPLITOFF); });
    onClick(controls_.Label7, [this] { SendSplit(Rig(), settings_, PM_SPLITOFF); });
}

void TForm1::CreateSettingsDialog() {
    form2_ = std::make_unique<TForm2>(
        settings_,
        [this] {
            power_.ShowPowerMeter();
            ShowSpokenPower();
        },
        ReportError, this);
}

void TForm1::FormCreate() {
    lcdFont_.Register();

    // Starts from the window as designed, so that a load that stops before the position leaves the file's
    // position to be kept at shutdown unless the window was moved.
    const QPoint position = NativePosition(*this);
    WindowPlacement placement{position.x(), position.y(), OnTop1->isChecked()};
    try {
        store_.LoadSettings(settings_, placement, rigLinkSettings_);
    } catch (const std::exception& error) {
        // The rig link's section is read first: the menu still names the server the file names.
        OmniRigsettings1->setText(QString::fromStdString(SettingsCaption(rigLinkSettings_)));
        // The rest of start-up is skipped: design position, not on top, no rig link, power timers stopped.
        ShowErrorBox(error.what());
        return;
    }
    ApplyPlacement(placement);
    if (OnTop1->isChecked())
        SetStayOnTop(true);
    ConnectRigLink();
    DelayedAskTxPWR.SetInterval(300);
    CustomValidTimer.SetInterval(2000);
}

void TForm1::ApplyPlacement(const WindowPlacement& placement) {
    MoveToNativePosition(*this, {placement.Left, placement.Top});
    OnTop1->setChecked(placement.OnTop);
}

void TForm1::ConnectRigLink() {
    for (;;) {
        try {
            CreateRigLink();
            return;
        } catch (const std::exception& error) {
            const std::string message = rigServer_.provider ? rigServer_.unreachableMessage : error.what();
            // A server the program sets up itself leaves the operator a way on: its settings, or another try.
            if (rigServer_.provider && rigServer_.reconnect) {
                const std::string detail = rigServer_.unreachableDetail ? rigServer_.unreachableDetail() : "";
                // Nothing of the failed attempt may hold the port or the radio while the operator decides.
                rig_.reset();
                rigServer_ = {};
                const UnreachableChoice choice = AskWhenUnreachable(message, detail);
                if (choice == UnreachableChoice::RigSettings)
                    EditRigLinkSettings(); // cancelled, it tries the same settings again
                if (choice != UnreachableChoice::Exit)
                    continue;
            } else {
                // The box goes first, as a quit reached inside its own loop would close it at once.
                ShowMessage(message);
            }
            // Without a server the program ends, but start-up and shutdown still run their course (the
            // settings are written): the quit is queued and reached once the message loop runs.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            return;
        }
    }
}

void TForm1::CreateRigLink() {
    rig_.reset();
    rigServer_ = {};
    rigServer_ = dependencies_.rigServers(rigLinkSettings_, [this] { EditRigLinkSettings(); });
    OmniRigsettings1->setText(QString::fromStdString(rigServer_.settingsCaption));
    rig_ = std::make_unique<TOmniRigX>(rigServer_.provider);
    rig_->FollowRig(rigServer_.hasSecondRig ? rigLinkSettings_.Rig : 1);
    FollowRig2->setVisible(rigServer_.hasSecondRig);
    FollowRig2->setChecked(rig_->FollowedRig() == 2);
    rig_->OnStatusChange = [this](TOmniRigX& sender, std::int32_t rigNumber) {
        RigStatusChange(sender, rigNumber);
    };
    rig_->OnParamsChange = [this](TOmniRigX& sender, std::int32_t rigNumber, std::int32_t params) {
        RigParamsChange(sender, rigNumber, params);
    };
    rig_->OnCustomReply = [this](TOmniRigX& sender, std::int32_t rigNumber, const RigVariant& command,
                                 const RigVariant& reply) {
        RigCustomReply(sender, rigNumber, command, reply);
    };
    rig_->OnPowerReply = [this](TOmniRigX& sender, std::int32_t rigNumber, const RigVariant& watts,
                                const RigVariant& unread) {
        power_.RigPowerReply(rigNumber, sender.FollowedRig(), watts, unread);
    };
    rig_->Connect();
    // A link that comes up later (a rigctld the program is starting) says so at once.
    ShowLinkState();
}

bool TForm1::EditRigLinkSettings() {
    RigLinkDialog dialog(
        rigLinkSettings_,
        [this](const RigLinkSettings& edited) {
            // At start-up there is no server yet: the next attempt takes the new settings.
            if (!rigServer_.reconnect) {
                rigLinkSettings_ = edited;
            } else if (edited.Server == rigLinkSettings_.Server) {
                rigServer_.reconnect(edited);
                rigLinkSettings_ = edited;
            } else {
                // Another server is another rig link. It is set up once this dialog and the server call
                // that may have opened it are over: the old link goes then.
                rigLinkSettings_ = edited;
                QMetaObject::invokeMethod(
                    this, [this] { ConnectRigLink(); }, Qt::QueuedConnection);
            }
        },
        ReportError, [this](const RadioPower& power) { ApplyRadioPower(power, settings_); }, this);
    return dialog.exec() == QDialog::Accepted;
}

bool TForm1::ShowLinkState() {
    const std::optional<std::string> problem =
        rigServer_.linkProblem ? rigServer_.linkProblem() : std::nullopt;
    const bool down = problem.has_value();
    if (down)
        controls_.ProgressBar1->setToolTip(
            QString::fromStdString("The radio link is down (" + *problem + ")"));
    else
        ShowPowerHint();
    if (down == linkShownDown_)
        return !down;
    linkShownDown_ = down;
    announcer_.Show(SpeakReadout(reading_, down));
    for (PanelLabel* lcd : {controls_.Label2, controls_.Label6, controls_.Label7}) {
        if (down) {
            auto* dimmed = new QGraphicsOpacityEffect(lcd);
            dimmed->setOpacity(0.35);
            lcd->setGraphicsEffect(dimmed);
        } else {
            lcd->setGraphicsEffect(nullptr);
        }
    }
    return !down;
}

void TForm1::ShowPowerHint() {
    std::string hint = powerHint_;
    // A read the radio refuses or leaves unanswered shows as not known in the readout; this says why.
    if (const std::optional<std::string> gaps = rigServer_.radioGaps ? rigServer_.radioGaps() : std::nullopt)
        hint += (hint.empty() ? "" : "\n") + ("What the radio does not tell: " + *gaps);
    controls_.ProgressBar1->setToolTip(QString::fromStdString(hint));
}

void TForm1::FormDestroy() {
    RunGuarded([this] {
        lcdFont_.Unregister();
        const QPoint position = NativePosition(*this);
        store_.SaveSettings(settings_, {position.x(), position.y(), OnTop1->isChecked()}, rigLinkSettings_);
    });
}

TOmniRigX& TForm1::Rig() {
    if (!rig_)
        throw RigError(NoRigLinkMessage);
    return *rig_;
}

void TForm1::RigStatusChange(TOmniRigX&, std::int32_t rigNumber) {
    ShowLinkState();
    if (RefreshesOnStatusChange(rigNumber))
        RefreshPanel();
}

void TForm1::RigParamsChange(TOmniRigX& sender, std::int32_t rigNumber, std::int32_t) {
    if (RefreshesOnParamsChange(rigNumber, sender.FollowedRig()))
        RefreshPanel();
}

void TForm1::RigCustomReply(TOmniRigX& sender, std::int32_t rigNumber, const RigVariant& command,
                            const RigVariant& reply) {
    power_.RigCustomReply(rigNumber, sender.FollowedRig(), command, reply);
}

void TForm1::RefreshPanel() {
    // What the steps before a failing read found is shown; the error then goes on to the rig server.
    PanelUpdate update;
    try {
        tarvex::RefreshPanel(Rig(), settings_, update);
    } catch (...) {
        ApplyPanelUpdate(update);
        throw;
    }
    ApplyPanelUpdate(update);
}

void TForm1::ApplyPanelUpdate(const PanelUpdate& update) {
    const auto setText = [](PanelLabel* label, const std::optional<std::string>& text) {
        if (text)
            label->ShowText(QString::fromStdString(*text));
    };
    const auto setColour = [](PanelLabel* label, const std::optional<PanelColour>& colour) {
        if (colour)
            SetTextColour(*label, ToQColor(*colour));
    };
    setText(controls_.Label2, update.label2Text);
    setText(controls_.Label6, update.label6Text);
    setText(controls_.Label7, update.label7Text);
    setColour(controls_.Label6, update.label6TextColour);
    setColour(controls_.Label3, update.label3TextColour);
    setColour(controls_.Label8, update.label8TextColour);
    setColour(controls_.Label1, update.label1TextColour);
    setColour(controls_.Label7, update.label7TextColour);
    if (update.label7Background)
        SetBackgroundColour(*controls_.Label7, ToQColor(*update.label7Background));
    if (update.timer1Interval)
        Timer1.SetInterval(*update.timer1Interval);
    if (update.timer2Interval)
        Timer2.SetInterval(*update.timer2Interval);
    for (QPushButton* button : controls_.powerButtons) {
        const auto tag = button->property(TagProperty).toUInt();
        if (const auto& caption = update.buttonCaptions.at(tag))
            button->setText(QString::fromStdString(*caption));
        if (const auto& name = update.buttonNames.at(tag))
            SetSpokenName(*button, *name);
    }
    Remember(reading_, update.reading);
    announcer_.Show(SpeakReadout(reading_, linkShownDown_));
}

void TForm1::ShowSpokenPower() {
    controls_.ProgressBar1->SetSpoken(power_.Spoken());
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QBrush face = palette().button();
    qDrawWinPanel(&painter, rect(), palette(), false, &face);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard)
        PopupMenuAtFocus();
    else
        popupMenu1_->popup(event->globalPos());
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // The menu key, and Shift+F10 for keyboards without one.
    if ((event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        PopupMenuAtFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::PopupMenuAtFocus() {
    // Some window systems also turn the menu key into a context menu event.
    if (popupMenu1_->isVisible())
        return;
    const QWidget* at = focusWidget() != nullptr ? focusWidget() : client_;
    popupMenu1_->popup(at->mapToGlobal(QPoint(0, at->height())));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != client_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        FormMouseDown(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        FormMouseMove(*static_cast<QMouseEvent*>(event));
        return press_.has_value();
    case QEvent::MouseButtonRelease:
        FormMouseUp(*static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::ContextMenu:
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse &&
               HoldsBackMenu();
    default:
        return false;
    }
}

void TForm1::FormMouseDown(QMouseEvent& event) {
    // Only a press on the bare background drags; one on a control that ignores it (the bar) does not.
    if (client_->childAt(event.position().toPoint()) != nullptr)
        return;
    press_ = BackgroundPress{event.button(), event.globalPosition()};
    rightDragEnded_ = false;
    // A right press is a click for the menu until the mouse moves.
    if (event.button() != Qt::RightButton)
        StartDrag();
}

void TForm1::FormMouseMove(QMouseEvent& event) {
    if (!press_)
        return;
    if (!press_->dragging && (event.globalPosition() - press_->globalPosition).manhattanLength() >=
                                 QApplication::startDragDistance())
        StartDrag();
    if (dragGrip_)
        move((event.globalPosition() - *dragGrip_).toPoint());
}

void TForm1::FormMouseUp(QMouseEvent& event) {
    const std::optional<BackgroundPress> press = std::exchange(press_, std::nullopt);
    dragGrip_.reset();
    if (!press || press->button != Qt::RightButton || event.button() != Qt::RightButton)
        return;
    rightDragEnded_ = press->dragging;
    if (press->menuAsked && !press->dragging)
        popupMenu1_->popup(event.globalPosition().toPoint());
}

// Window systems ask for the menu at a right press (X11) or at its release (Windows). On the bare background
// a right press may still become a drag: a menu asked for during it waits for the release, and one asked for
// at the release of a drag is dropped.
bool TForm1::HoldsBackMenu() {
    if (press_ && press_->button == Qt::RightButton) {
        press_->menuAsked = true;
        return true;
    }
    return std::exchange(rightDragEnded_, false);
}

void TForm1::StartDrag() {
    press_->dragging = true;
    if (windowHandle() != nullptr && windowHandle()->startSystemMove())
        return;
    // No window manager to hand the move to (bare X servers): follow the mouse ourselves.
    dragGrip_ = press_->globalPosition - QPointF(pos());
}

void TForm1::OnTop1Click() {
    // The item's check mark has already flipped.
    SetStayOnTop(OnTop1->isChecked());
}

void TForm1::SetStayOnTop(bool onTop) {
    // Changing the flag hides a shown window; it comes back where it was.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        show();
}

void TForm1::OmniRigsettings1Click() {
    Rig().DefaultInterface()->SetDialogVisible(true);
}

void TForm1::Settings1Click() {
    form2_->Present();
}

void TForm1::FollowRig2Click() {
    // The item's check mark has already flipped. The readout shows the other rig at once; its power
    // reading follows at the next poll.
    rigLinkSettings_.Rig = FollowRig2->isChecked() ? 2 : 1;
    Rig().FollowRig(rigLinkSettings_.Rig);
    RefreshPanel();
}

void TForm1::Close1Click() {
    close();
}

void TForm1::SetBlinkInterval(BlinkTimer timer, int ms) {
    (timer == BlinkTimer::Timer1 ? Timer1 : Timer2).SetInterval(ms);
}

void TForm1::SetSplitStatusColours(PanelColour background, PanelColour text) {
    SetBackgroundColour(*controls_.Label7, ToQColor(background));
    SetTextColour(*controls_.Label7, ToQColor(text));
}

void TForm1::SetDelayedAskTxPWRInterval(int ms) {
    DelayedAskTxPWR.SetInterval(ms);
}

void TForm1::SetPowerBarPosition(int position) {
    // Said before the bar moves, so that the bar's change carries the new reading.
    ShowSpokenPower();
    // QProgressBar ignores values outside its range instead of limiting them.
    controls_.ProgressBar1->setValue(std::clamp(position, 0, TxPower::BarMaximum));
}

void TForm1::SetPowerBarHint(const std::string& hint) {
    powerHint_ = hint;
    if (!linkShownDown_)
        ShowPowerHint();
}

void TForm1::ShowMessage(const std::string& message) {
    ShowMessageBox(message);
}

} // namespace tarvex
