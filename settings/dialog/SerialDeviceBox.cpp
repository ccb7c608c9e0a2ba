#include "settings/dialog/SerialDeviceBox.h"

#include "rig/rigctld/SerialDevices.h"

#include <QLineEdit>

namespace tarvex {

SerialDeviceBox::SerialDeviceBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setPlaceholderText(QStringLiteral("none: a model that needs no serial port"));
    Refresh();
}

void SerialDeviceBox::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

void SerialDeviceBox::Refresh() {
    // Replacing the items must not replace what was typed.
    const QString typed = currentText();
    const QSignalBlocker quiet(this);
    clear();
    for (const SerialDevice& device : ListSerialDevices()) {
        const QString path = QString::fromStdString(device.path);
        addItem(path);
        if (device.target != device.path)
            setItemData(count() - 1, QString::fromStdString(device.target), Qt::ToolTipRole);
    }
    setCurrentIndex(-1);
    setEditText(typed);
}

} // namespace tarvex
