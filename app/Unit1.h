#pragma once

#include "app/LcdFont.h"
#include "app/PanelLayout.h"
#include "app/ReadoutAnnouncer.h"
#include "app/RigServer.h"
#include "app/WindowTimer.h"
#include "panel/Readout.h"
#include "panel/SplitBlink.h"
#include "power/TxPower.h"
#include "rig/OmniRig_TLB.h"
#include "settings/RigSettings.h"
#include "settings/SettingsStore.h"

#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace tarvex {

class TForm2;

// What the main window is given instead of finding it itself, so that tests can hand it a test server and a
// settings file of their own.
struct TForm1Dependencies {
    std::filesystem::path settingsFile;
    RigServerFactory rigServers = MakeRigServer;
    // A named instance's radio, the menu's caption; empty for the default instance.
    QString rigName{};
};

// The main panel: a borderless black 281 x 73 strip with a thin raised frame, dragged by its background,
// showing the rig's readout and carrying the power, step and VFO controls. It owns the rig link, the
// settings record and the settings dialog.
//
// The frame is drawn by the window itself, FrameWidth pixels wide around the client area; the controls sit
// on the client area, so their places are the design places and the window's position is the frame's.
class TForm1 : public QWidget, private IBlinkDriver, private IPowerPanel {
    Q_OBJECT

public:
    static constexpr int FrameWidth = 3;
    static constexpr QPoint DesignPosition{958, 220};
    static constexpr const char* NoRigLinkMessage =
        "There is no rig link: the settings could not be loaded at start-up";

    explicit TForm1(TForm1Dependencies dependencies, QWidget* parent = nullptr);
    ~TForm1() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenu();
    void WireControls();
    void CreateSettingsDialog();

    void FormCreate();
    void FormDestroy();
    void ApplyPlacement(const WindowPlacement& placement);
    void ConnectRigLink();
    // Creates the rig server and the rig link and connects; raises when the server cannot be reached.
    void CreateRigLink();
    // Opens the rig setup dialog; true when the operator applied new settings.
    bool EditRigLinkSettings();
    // Shows on the panel whether the server reports the link to the radio down; true while it is up.
    bool ShowLinkState();
    // The power bar's hint while the link is up, with what the radio does not tell.
    void ShowPowerHint();

    // The rig link; raises when start-up did not create one.
    TOmniRigX& Rig();

    void RigStatusChange(TOmniRigX& sender, std::int32_t rigNumber);
    void RigParamsChange(TOmniRigX& sender, std::int32_t rigNumber, std::int32_t params);
    void RigCustomReply(TOmniRigX& sender, std::int32_t rigNumber, const RigVariant& command,
                        const RigVariant& reply);
    void RefreshPanel();
    void ApplyPanelUpdate(const PanelUpdate& update);
    void ShowSpokenPower();

    void FormMouseDown(QMouseEvent& event);
    void FormMouseMove(QMouseEvent& event);
    void FormMouseUp(QMouseEvent& event);
    bool HoldsBackMenu();
    // The menu opened from the keyboard, under the control that has the focus.
    void PopupMenuAtFocus();
    void StartDrag();

    void OnTop1Click();
    void OmniRigsettings1Click();
    void Settings1Click();
    void FollowRig2Click();
    void Close1Click();
    void SetStayOnTop(bool onTop);

    // IBlinkDriver
    void SetBlinkInterval(BlinkTimer timer, int ms) override;
    void SetSplitStatusColours(PanelColour background, PanelColour text) override;
    // IPowerPanel
    void SetDelayedAskTxPWRInterval(int ms) override;
    void SetPowerBarPosition(int position) override;
    void SetPowerBarHint(const std::string& hint) override;
    void ShowMessage(const std::string& message) override;

    TForm1Dependencies dependencies_;
    SettingsStore store_;
    RigSettings settings_;
    RigLinkSettings rigLinkSettings_;
    LcdFont lcdFont_;

    QWidget* client_;
    PanelControls controls_;
    ReadoutAnnouncer announcer_;
    // What the refreshes read so far, for the readouts' spoken names.
    ReadoutReading reading_;
    QMenu* popupMenu1_ = nullptr;
    QAction* OnTop1 = nullptr;
    QAction* OmniRigsettings1 = nullptr;
    QAction* FollowRig2 = nullptr; // shown for a server with two rigs

    // The blink and the power poll are timer groups of their own, so an error box of a power query does not
    // hold up the blink.
    WindowTimerGroup blinkTimers_;
    WindowTimerGroup powerTimers_;
    WindowTimer Timer1;
    WindowTimer Timer2;
    WindowTimer DelayedAskTxPWR;
    WindowTimer CustomValidTimer;

    TxPower power_;
    RigServer rigServer_;
    std::unique_ptr<TOmniRigX> rig_;
    std::unique_ptr<TForm2> form2_;

    // The power bar's hint from the last reading; while the link is down the bar tells why instead.
    std::string powerHint_;
    bool linkShownDown_ = false;

    // A press on the bare background, until its release: which button, where, whether it drags, and
    // whether the window system asked for the menu during it.
    struct BackgroundPress {
        Qt::MouseButton button;
        QPointF globalPosition;
        bool dragging = false;
        bool menuAsked = false;
    };
    std::optional<BackgroundPress> press_;
    // The last press was a drag with the right button: a menu asked for at its release is not wanted.
    bool rightDragEnded_ = false;
    // Where a drag that the window system would not take grabbed the window, relative to its corner.
    std::optional<QPointF> dragGrip_;
};

} // namespace tarvex
