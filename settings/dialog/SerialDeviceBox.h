#pragma once

#include <QComboBox>

namespace tarvex {

// An editable list of the serial ports present, read again each time it opens, so that a radio plugged
// in while the dialog is open shows up. Any other path may be typed.
class SerialDeviceBox : public QComboBox {
    Q_OBJECT

public:
    explicit SerialDeviceBox(QWidget* parent = nullptr);

    void showPopup() override;

private:
    void Refresh();
};

} // namespace tarvex
