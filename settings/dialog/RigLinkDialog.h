#pragma once

#include "settings/RigSettings.h"
#include "settings/dialog/ReportErrors.h"

#include <QDialog>
#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tarvex {

// Tells what is wrong with a rigctld host name or address, or gives an empty text when it will do.
QString RigctldHostProblem(const QString& host);

// Edits where rigctld listens and how often it is polled. It is modal: open it with open() or exec() and let
// it go when it closes. Ok hands the new settings to `onApply`; when that raises, the error goes to
// `reportError` and the dialog stays open.
class RigLinkDialog : public QDialog {
    Q_OBJECT

public:
    using ApplyHandler = std::function<void(const RigLinkSettings&)>;

    static constexpr int MinPollMs = 50;
    static constexpr int MaxPollMs = 10000;

    RigLinkDialog(const RigLinkSettings& current, ApplyHandler onApply, ErrorReporter reportError,
                  QWidget* parent = nullptr);

private:
    void CheckHost();
    void Apply();

    RigLinkSettings settings_;
    ApplyHandler onApply_;
    ErrorReporter reportError_;

    QLineEdit* host_ = nullptr;
    QLabel* hostProblem_ = nullptr;
    QSpinBox* port_ = nullptr;
    QSpinBox* pollMs_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace tarvex
