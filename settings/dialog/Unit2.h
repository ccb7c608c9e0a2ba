#pragma once

#include "settings/RigSettings.h"
#include "settings/dialog/ReportErrors.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

// The settings dialog: edits the power command, the split inversion and the power-button wattages of the
// shared settings record, in memory only. It is not modal and is hidden, not destroyed, when closed; every
// showing reloads the fields from the record.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    // `showPowerMeter` recomputes the panel's power bar after Ok; `reportError` shows an error that an input
    // handler raised. Both must be callable.
    TForm2(RigSettings& settings, std::function<void()> showPowerMeter, ErrorReporter reportError,
           QWidget* parent = nullptr);

    // Shows the dialog, or only brings it forward when it is already shown.
    void Present();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void SetTabOrder();

    void FormShow();
    void UpdateFields();
    void CheckBox1Click();
    void ValidatePwrField(QLineEdit* edit);
    void Button1Click();
    void Button2Click();

    RigSettings& settings_;
    std::function<void()> showPowerMeter_;
    ErrorReporter reportError_;

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // the rig server's own power control instead of the raw commands
    std::array<QLineEdit*, PowerButtonValues::Count> powerEdits_{}; // Edit5 .. Edit11, tags 1 .. 7
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace tarvex
