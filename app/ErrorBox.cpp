/*
 * Shows modal message boxes: both public calls end in ShowBox, and ShowCurrentError rethrows the
 * exception being handled to turn it into text for the error box.
 */
#include "app/ErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace tarvex {

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // The empty check comes first because back() on an empty string is undefined. "Failed" becomes
    // "Failed.", while "Stop!" stays as it is, since '!' sorts before '.'.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

namespace {

void ShowBox(QMessageBox::Icon icon, std::string_view text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
    box.exec();
}

} // namespace

void ShowMessageBox(std::string_view message) {
    ShowBox(QMessageBox::NoIcon, message);
}

void ShowErrorBox(std::string_view message) {
    ShowBox(QMessageBox::Critical, ErrorBoxText(message));
}

void ShowCurrentError() {
    try {
        // With no exception being handled, this bare throw would end in std::terminate.
        throw;
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    } catch (...) {
        ShowErrorBox("An unknown error occurred");
    }
}

} // namespace tarvex
