#include "settings/dialog/RigLinkDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace tarvex {

namespace {

QSpinBox* MakeSpinBox(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

} // namespace

QString RigctldHostProblem(const QString& host) {
    if (host.isEmpty())
        return QStringLiteral("Enter the host that rigctld runs on.");
    // rigctld's address goes into a network lookup; blanks and control characters are never part of one.
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("The host must not contain spaces or control characters.");
    }
    return {};
}

RigLinkDialog::RigLinkDialog(const RigLinkSettings& current, ApplyHandler onApply, ErrorReporter reportError,
                             QWidget* parent)
    : QDialog(parent), settings_(current), onApply_(std::move(onApply)),
      reportError_(std::move(reportError)) {
    setWindowTitle(QStringLiteral("rigctld settings"));
    setModal(true);

    host_ = new QLineEdit(QString::fromStdString(current.Host), this);
    host_->setObjectName(QStringLiteral("Host"));
    hostProblem_ = new QLabel(this);
    hostProblem_->setObjectName(QStringLiteral("HostProblem"));
    port_ = MakeSpinBox(this, "Port", 1, 65535, current.Port);
    pollMs_ = MakeSpinBox(this, "PollMs", MinPollMs, MaxPollMs, current.PollMs);
    pollMs_->setSuffix(QStringLiteral(" ms"));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Host"), host_);
    fields->addRow(QString(), hostProblem_);
    fields->addRow(QStringLiteral("Port"), port_);
    fields->addRow(QStringLiteral("Poll interval"), pollMs_);
    auto* layout = new QVBoxLayout(this);
    // Grows and shrinks with the problem text below the host.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(fields);
    layout->addWidget(buttons_);

    connect(host_, &QLineEdit::textChanged, this, [this] { CheckHost(); });
    connect(buttons_, &QDialogButtonBox::accepted, this,
            [this] { RunReportingErrors([this] { Apply(); }, reportError_); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    CheckHost();
}

void RigLinkDialog::CheckHost() {
    const QString problem = RigctldHostProblem(host_->text());
    hostProblem_->setText(problem);
    hostProblem_->setVisible(!problem.isEmpty());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

void RigLinkDialog::Apply() {
    RigLinkSettings edited = settings_;
    edited.Host = host_->text().toStdString();
    edited.Port = port_->value();
    edited.PollMs = pollMs_->value();
    onApply_(edited);
    accept();
}

} // namespace tarvex
