/*
 * Builds a modal warning box, runs it and turns the button that closed it into an
 * UnreachableChoice.
 */
#include "app/UnreachableBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tarvex {

UnreachableChoice AskWhenUnreachable(const std::string& message, const std::string& detail) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QString::fromStdString(message));
    box.setObjectName(QStringLiteral("UnreachableBox"));
    // Without a detail the box shows the message alone.
    if (!detail.empty())
        box.setInformativeText(QString::fromStdString(detail));
    QPushButton* settings = box.addButton(QStringLiteral("Rig settings…"), QMessageBox::AcceptRole);
    settings->setObjectName(QStringLiteral("RigSettingsButton"));
    QPushButton* retry = box.addButton(QMessageBox::Retry);
    QPushButton* exit = box.addButton(QStringLiteral("Exit"), QMessageBox::RejectRole);
    exit->setObjectName(QStringLiteral("ExitButton"));
    box.setDefaultButton(settings);
    box.setEscapeButton(exit);
    // The result is read from clickedButton, by comparing pointers, as two of the buttons are
    // custom ones without a standard code.
    box.exec();
    if (box.clickedButton() == settings)
        return UnreachableChoice::RigSettings;
    if (box.clickedButton() == retry)
        return UnreachableChoice::Retry;
    // Escape and the close box end here too, since they count as the escape button.
    return UnreachableChoice::Exit;
}

} // namespace tarvex
