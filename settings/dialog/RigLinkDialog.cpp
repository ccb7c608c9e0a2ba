#include "settings/dialog/RigLinkDialog.h"

#include "rig/rigctld/RigctldProcess.h"
#include "settings/dialog/RadioCheck.h"
#include "settings/dialog/SerialDeviceBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace tarvex {

namespace {

QSpinBox* MakeSpinBox(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QLabel* MakeProblemLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setVisible(false);
    return label;
}

void ShowProblem(QLabel* label, const QString& problem) {
    label->setText(problem);
    label->setVisible(!problem.isEmpty());
}

QString ModelText(const HamlibModel& model) {
    return QStringLiteral("%1 %2 (%3, %4)")
        .arg(QString::fromStdString(model.maker), QString::fromStdString(model.name))
        .arg(model.number)
        .arg(QString::fromStdString(model.status));
}

// What a newly chosen radio brings to the power settings; empty when it brings nothing.
QString PowerChoiceText(const std::optional<RadioPower>& power) {
    if (!power)
        return {};
    if (power->mode == PowerMode::Server)
        return QStringLiteral("Power: through rigctld's own control, in watts.");
    QString text = QStringLiteral("Power: raw CAT %1, answer length %2.")
                       .arg(QString::fromStdString(power->header))
                       .arg(power->answerLength);
    if (!power->note.empty())
        text += QLatin1Char(' ') + QString::fromStdString(power->note) + QLatin1Char('.');
    return text;
}

} // namespace

QString ServerHostProblem(const QString& host, const QString& server) {
    if (host.isEmpty())
        return QStringLiteral("Enter the host that %1 runs on.").arg(server);
    // The address goes into a network lookup; blanks and control characters are never part of one.
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("The host must not contain spaces or control characters.");
    }
    return {};
}

RigLinkDialog::RigLinkDialog(const RigLinkSettings& current, ApplyHandler onApply, ErrorReporter reportError,
                             PowerHandler onPowerChoice, QWidget* parent)
    : QDialog(parent), settings_(current), onApply_(std::move(onApply)),
      onPowerChoice_(std::move(onPowerChoice)), reportError_(std::move(reportError)),
      radioCheck_(new RadioCheck(this)) {
    const bool usesFlrig = current.Server == "flrig";
    setWindowTitle(usesFlrig ? QStringLiteral("flrig settings") : QStringLiteral("rigctld settings"));
    setModal(true);

    own_ = new QRadioButton(QStringLiteral("Tarvex starts rigctld"), this);
    own_->setObjectName(QStringLiteral("OwnRigctld"));
    running_ = new QRadioButton(QStringLiteral("Use a running rigctld"), this);
    running_->setObjectName(QStringLiteral("RunningRigctld"));
    flrig_ = new QRadioButton(QStringLiteral("Use a running flrig"), this);
    flrig_->setObjectName(QStringLiteral("RunningFlrig"));
    auto* ways = new QButtonGroup(this);
    ways->addButton(own_);
    ways->addButton(running_);
    ways->addButton(flrig_);

    rigctld_ = new QLineEdit(QString::fromStdString(current.Rigctld), this);
    rigctld_->setObjectName(QStringLiteral("RigctldProgram"));
    rigctld_->setPlaceholderText(QStringLiteral("the installed rigctld"));
    rigctld_->setClearButtonEnabled(true);
    modelFilter_ = new QLineEdit(this);
    modelFilter_->setObjectName(QStringLiteral("ModelFilter"));
    modelFilter_->setPlaceholderText(QStringLiteral("type to filter: maker, model or number"));
    modelFilter_->setClearButtonEnabled(true);
    modelFilter_->installEventFilter(this);
    modelList_ = new QListWidget(this);
    modelList_->setObjectName(QStringLiteral("Models"));
    modelList_->setMinimumWidth(320);
    modelList_->setAccessibleName(QStringLiteral("Radio model"));
    modelProblem_ = MakeProblemLabel(this, "ModelProblem");
    powerChoice_ = MakeProblemLabel(this, "PowerChoice");
    device_ = new SerialDeviceBox(this);
    device_->setObjectName(QStringLiteral("Device"));
    device_->setEditText(QString::fromStdString(current.Device));
    deviceProblem_ = MakeProblemLabel(this, "DeviceProblem");
    baud_ = new QComboBox(this);
    baud_->setObjectName(QStringLiteral("Baud"));
    for (const int speed : Speeds)
        baud_->addItem(speed == 0 ? QStringLiteral("Model's default") : QString::number(speed), speed);
    if (baud_->findData(current.Baud) < 0)
        baud_->addItem(QString::number(current.Baud), current.Baud);
    baud_->setCurrentIndex(baud_->findData(current.Baud));

    host_ = new QLineEdit(QString::fromStdString(current.Host), this);
    host_->setObjectName(QStringLiteral("Host"));
    hostProblem_ = MakeProblemLabel(this, "HostProblem");
    port_ = MakeSpinBox(this, "Port", 1, 65535, current.Port);
    pollMs_ = MakeSpinBox(this, "PollMs", MinPollMs, MaxPollMs, current.PollMs);
    pollMs_->setSuffix(QStringLiteral(" ms"));

    test_ = new QPushButton(QStringLiteral("&Test"), this);
    test_->setObjectName(QStringLiteral("TestButton"));
    test_->setAutoDefault(false);
    testResult_ = new QLabel(this);
    testResult_->setObjectName(QStringLiteral("TestResult"));
    testResult_->setWordWrap(true);
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testResult_->setAccessibleName(QStringLiteral("Test result"));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* ownFields = new QFormLayout;
    ownFields->addRow(QStringLiteral("rigctld pro&gram"), rigctld_);
    ownFields->addRow(QStringLiteral("&Radio"), modelFilter_);
    ownFields->addRow(QString(), modelList_);
    ownFields->addRow(QString(), modelProblem_);
    ownFields->addRow(QString(), powerChoice_);
    ownFields->addRow(QStringLiteral("Serial &device"), device_);
    ownFields->addRow(QString(), deviceProblem_);
    ownFields->addRow(QStringLiteral("&Speed"), baud_);
    auto* runningFields = new QFormLayout;
    runningFields->addRow(QStringLiteral("&Host"), host_);
    runningFields->addRow(QString(), hostProblem_);
    auto* common = new QFormLayout;
    common->addRow(QStringLiteral("&Port"), port_);
    common->addRow(QStringLiteral("P&oll interval"), pollMs_);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(test_);
    testRow->addWidget(testResult_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(own_);
    layout->addLayout(ownFields);
    layout->addWidget(running_);
    layout->addWidget(flrig_);
    layout->addLayout(runningFields);
    layout->addLayout(common);
    layout->addLayout(testRow);
    layout->addWidget(buttons_);

    // The keyboard goes down the dialog as it reads: each way with its fields, then what they share.
    const std::vector<QWidget*> focusOrder{own_,
                                           modelFilter_,
                                           modelList_,
                                           device_,
                                           baud_,
                                           running_,
                                           flrig_,
                                           host_,
                                           port_,
                                           pollMs_,
                                           test_,
                                           buttons_->button(QDialogButtonBox::Ok),
                                           buttons_->button(QDialogButtonBox::Cancel)};
    for (std::size_t i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);

    FillModels();
    (usesFlrig ? flrig_ : current.Model != 0 ? own_ : running_)->setChecked(true);

    connect(own_, &QRadioButton::toggled, this, [this] { UpdateFields(); });
    connect(flrig_, &QRadioButton::toggled, this, [this] {
        FollowDefaultPort();
        UpdateFields();
    });
    // Another Hamlib knows other models.
    connect(rigctld_, &QLineEdit::editingFinished, this, [this] {
        if (rigctld_->text().trimmed().toStdString() == loadedFrom_)
            return;
        FillModels();
        FilterModels(modelFilter_->text());
        UpdateFields();
    });
    connect(modelFilter_, &QLineEdit::textChanged, this, [this](const QString& text) { FilterModels(text); });
    connect(modelList_, &QListWidget::currentItemChanged, this, [this] { UpdateFields(); });
    connect(device_, &QComboBox::editTextChanged, this, [this] { UpdateFields(); });
    connect(host_, &QLineEdit::textChanged, this, [this] { UpdateFields(); });
    connect(test_, &QPushButton::clicked, this, [this] { StartTest(); });
    connect(radioCheck_, &RadioCheck::Finished, this, [this](const QString& result) {
        testResult_->setText(result);
        test_->setEnabled(true);
    });
    connect(buttons_, &QDialogButtonBox::accepted, this,
            [this] { RunReportingErrors([this] { Apply(); }, reportError_); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateFields();
    (own_->isChecked() ? static_cast<QWidget*>(modelFilter_) : host_)->setFocus();
}

RigLinkDialog::~RigLinkDialog() = default;

void RigLinkDialog::FillModels() {
    const int chosen = modelList_->currentItem() != nullptr ? ChosenModel() : settings_.Model;
    loadedFrom_ = rigctld_->text().trimmed().toStdString();
    models_.clear();
    modelList_->clear();
    ShowProblem(modelProblem_, {});
    try {
        models_ = LoadHamlibModels(loadedFrom_);
    } catch (const std::exception& error) {
        ShowProblem(modelProblem_, QString::fromStdString(error.what()));
    }
    for (const HamlibModel& model : models_) {
        auto* item = new QListWidgetItem(ModelText(model), modelList_);
        item->setData(Qt::UserRole, model.number);
        if (model.number == chosen)
            modelList_->setCurrentItem(item);
    }
    if (modelList_->currentItem() != nullptr)
        modelList_->scrollToItem(modelList_->currentItem(), QAbstractItemView::PositionAtCenter);
}

void RigLinkDialog::FilterModels(const QString& filter) {
    const QStringList words = filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QListWidgetItem* firstShown = nullptr;
    for (int row = 0; row < modelList_->count(); ++row) {
        QListWidgetItem* item = modelList_->item(row);
        bool shown = true;
        for (const QString& word : words)
            shown = shown && item->text().contains(word, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && firstShown == nullptr)
            firstShown = item;
    }
    // The choice follows the filter, so that typing and Enter is enough.
    QListWidgetItem* chosen = modelList_->currentItem();
    if (chosen == nullptr || chosen->isHidden())
        modelList_->setCurrentItem(firstShown);
    if (modelList_->currentItem() != nullptr)
        modelList_->scrollToItem(modelList_->currentItem());
}

bool RigLinkDialog::eventFilter(QObject* watched, QEvent* event) {
    // Up and down in the filter move through the models it shows.
    if (watched == modelFilter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QKeyEvent copy(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(modelList_, &copy);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int RigLinkDialog::ChosenModel() const {
    const QListWidgetItem* item = modelList_->currentItem();
    if (item != nullptr && !item->isHidden())
        return item->data(Qt::UserRole).toInt();
    // Without Hamlib's list the model stays what it was.
    return models_.empty() ? settings_.Model : 0;
}

std::optional<RadioPower> RigLinkDialog::ChosenRadioPower() const {
    return own_->isChecked() ? PowerForRadio(ChosenModel()) : std::nullopt;
}

std::optional<RadioPower> RigLinkDialog::PowerChoice() const {
    if (ChosenModel() == settings_.Model)
        return std::nullopt;
    return ChosenRadioPower();
}

RigLinkSettings RigLinkDialog::Edited() const {
    RigLinkSettings edited = settings_;
    edited.Server = flrig_->isChecked() ? "flrig" : "rigctld";
    if (own_->isChecked()) {
        edited.Model = ChosenModel();
        edited.Rigctld = rigctld_->text().trimmed().toStdString();
        edited.Device = device_->currentText().trimmed().toStdString();
        edited.Baud = baud_->currentData().toInt();
    } else {
        edited.Model = 0;
        edited.Host = host_->text().toStdString();
    }
    edited.Port = port_->value();
    edited.PollMs = pollMs_->value();
    return edited;
}

void RigLinkDialog::UpdateFields() {
    const bool own = own_->isChecked();
    for (QWidget* field :
         {static_cast<QWidget*>(rigctld_), static_cast<QWidget*>(modelFilter_),
          static_cast<QWidget*>(modelList_), static_cast<QWidget*>(device_), static_cast<QWidget*>(baud_)})
        field->setEnabled(own);
    host_->setEnabled(!own);

    QString problem;
    if (own) {
        ShowProblem(hostProblem_, {});
        if (ChosenModel() == 0 && modelProblem_->text().isEmpty())
            problem = QStringLiteral("Choose the radio model.");
        if (!models_.empty())
            ShowProblem(modelProblem_, problem);
        ShowProblem(deviceProblem_, SerialDeviceProblem(device_->currentText().trimmed()));
    } else {
        problem = ServerHostProblem(host_->text(), flrig_->isChecked() ? QStringLiteral("flrig")
                                                                       : QStringLiteral("rigctld"));
        ShowProblem(hostProblem_, problem);
        if (!models_.empty())
            ShowProblem(modelProblem_, {});
        ShowProblem(deviceProblem_, {});
    }
    ShowProblem(powerChoice_, PowerChoiceText(PowerChoice()));
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty() && (!own || ChosenModel() != 0));
    test_->setEnabled(buttons_->button(QDialogButtonBox::Ok)->isEnabled() && !radioCheck_->IsRunning());
}

void RigLinkDialog::FollowDefaultPort() {
    // A port left at one server's default moves to the other's; a port of the operator's own stays.
    const std::string server = flrig_->isChecked() ? "flrig" : "rigctld";
    const std::string other = flrig_->isChecked() ? "rigctld" : "flrig";
    if (port_->value() == DefaultPort(other))
        port_->setValue(DefaultPort(server));
}

void RigLinkDialog::StartTest() {
    test_->setEnabled(false);
    testResult_->setText(QStringLiteral("Testing…"));
    radioCheck_->Start(Edited(), settings_, ChosenRadioPower());
}

void RigLinkDialog::Apply() {
    onApply_(Edited());
    if (const std::optional<RadioPower> power = PowerChoice(); power && onPowerChoice_)
        onPowerChoice_(*power);
    accept();
}

} // namespace tarvex
