#pragma once

#include "rig/rigctld/HamlibModels.h"
#include "settings/RadioPower.h"
#include "settings/RigSettings.h"
#include "settings/dialog/ReportErrors.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tarvex {

class RadioCheck;
class SerialDeviceBox;

// Tells what is wrong with the host name or address of a server ("rigctld", "flrig"), or gives an empty
// text when it will do.
QString ServerHostProblem(const QString& host, const QString& server);

// The rig setup: either the program starts rigctld itself (the installed one or one the operator names) for
// a radio model picked from that rigctld's Hamlib, on a serial device and at a speed, or it uses a rigctld or
// a flrig already running at a host and port. All set the poll interval. "Test" asks the radio for its
// frequency with the chosen settings without touching the running link. It is modal: open it with open() or
// exec() and let it go when it closes. Ok hands the new settings to `onApply`; when that raises, the error
// goes to `reportError` and the dialog stays open. A radio other than the one set up before, whose power
// command is known, also brings its power settings (shown below the list), which Ok hands to
// `onPowerChoice` after `onApply`.
class RigLinkDialog : public QDialog {
    Q_OBJECT

public:
    using ApplyHandler = std::function<void(const RigLinkSettings&)>;
    using PowerHandler = std::function<void(const RadioPower&)>;

    static constexpr int MinPollMs = 50;
    static constexpr int MaxPollMs = 10000;
    // The speeds offered; 0 is the model's default.
    static constexpr int Speeds[] = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

    RigLinkDialog(const RigLinkSettings& current, ApplyHandler onApply, ErrorReporter reportError,
                  PowerHandler onPowerChoice = {}, QWidget* parent = nullptr);
    ~RigLinkDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillModels();
    void FilterModels(const QString& filter);
    int ChosenModel() const;
    // The power settings that work for the radio chosen, when known.
    std::optional<RadioPower> ChosenRadioPower() const;
    // The same for a newly chosen radio only.
    std::optional<RadioPower> PowerChoice() const;
    RigLinkSettings Edited() const;
    void UpdateFields();
    void FollowDefaultPort();
    void StartTest();
    void Apply();

    RigLinkSettings settings_;
    ApplyHandler onApply_;
    PowerHandler onPowerChoice_;
    ErrorReporter reportError_;
    std::vector<HamlibModel> models_;
    std::string loadedFrom_; // the rigctld that listed models_

    QRadioButton* own_ = nullptr;
    QRadioButton* running_ = nullptr;
    QRadioButton* flrig_ = nullptr;
    QLineEdit* rigctld_ = nullptr;
    QLineEdit* modelFilter_ = nullptr;
    QListWidget* modelList_ = nullptr;
    QLabel* modelProblem_ = nullptr;
    QLabel* powerChoice_ = nullptr;
    SerialDeviceBox* device_ = nullptr;
    QLabel* deviceProblem_ = nullptr;
    QComboBox* baud_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLabel* hostProblem_ = nullptr;
    QSpinBox* port_ = nullptr;
    QSpinBox* pollMs_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* testResult_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    RadioCheck* radioCheck_ = nullptr;
};

} // namespace tarvex
