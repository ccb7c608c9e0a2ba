#include "settings/dialog/Unit2.h"

#include "rig/HamlibFamilies.h"
#include "settings/IntegerText.h"
#include "settings/dialog/PowerButtonOrder.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStringList>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tarvex {

namespace {

constexpr int HeaderMaxLength = 8;
constexpr int AnswerLengthMaxLength = 3;
constexpr int TerminatorMaxLength = 1;
constexpr int WattsMaxLength = 3;

// Qt has no palette role for the system's inactive-caption colour, so a read-only Edit1 takes the Windows
// default of that colour.
const QColor InactiveCaptionColour(0xBF, 0xCD, 0xDB);

const char* const TagProperty = "tag";

int TagOf(const QObject* control) {
    return control->property(TagProperty).toInt();
}

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// A maximum length limits typing only: a longer value from the settings is shown, and applied back, uncut
// instead of being shortened without a word.
void ShowUncut(QLineEdit* edit, int typingLimit, const QString& text) {
    edit->setMaxLength(std::max(typingLimit, static_cast<int>(text.size())));
    edit->setText(text);
}

void ShowUncut(QLineEdit* edit, int typingLimit, const std::string& text) {
    ShowUncut(edit, typingLimit, QString::fromStdString(text));
}

template <class Control> Control* Place(QWidget* parent, const char* name, const QRect& place) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

// For the controls that are as large as their text.
template <class Control>
Control* PlaceFitted(QWidget* parent, const char* name, const QPoint& place, const QString& text) {
    auto* control = new Control(text, parent);
    control->setObjectName(QString::fromLatin1(name));
    control->move(place);
    control->adjustSize();
    return control;
}

QLineEdit* PlaceEdit(QWidget* parent, const char* name, const QRect& place, int maxLength) {
    auto* edit = Place<QLineEdit>(parent, name, place);
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* button = Place<QPushButton>(parent, name, place);
    button->setText(text);
    return button;
}

// The families whose power rigctld does not read come from the one table of them.
QString ServerPowerToolTip() {
    QStringList unread;
    for (const HamlibFamily& family : HamlibFamilies())
        if (family.powerReadSetsRadio)
            unread << QString::fromStdString(family.Described());
    return QStringLiteral(
               "Read and set the power in watts through the rig server's own power control (rigctld "
               "or flrig; OmniRig has none) instead of the raw commands. rigctld does not read it on "
               "radios of %1: that read sets the radio to its lowest and highest power.")
        .arg(unread.join(QStringLiteral(" or ")));
}

} // namespace

TForm2::TForm2(RigSettings& settings, std::function<void()> showPowerMeter, ErrorReporter reportError,
               QWidget* parent)
    : QDialog(parent), settings_(settings), showPowerMeter_(std::move(showPowerMeter)),
      reportError_(std::move(reportError)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    QFont dialogFont;
    dialogFont.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans")});
    dialogFont.setPixelSize(11);
    setFont(dialogFont);
    setFixedSize(355, 214);
    move(694, 356);

    CreateControls();
    SetTabOrder();

    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunReportingErrors([this] { Button1Click(); }, reportError_); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    for (QLineEdit* edit : powerEdits_)
        edit->installEventFilter(this);
}

void TForm2::CreateControls() {
    auto* GroupBox2 = Place<QGroupBox>(this, "GroupBox2", {8, 0, 337, 73});
    GroupBox2->setTitle(QStringLiteral("TxPower Command properties"));
    // Labels name the fields they stand before for assistive technology; Edit1 and the power edits have no
    // label of their own.
    auto* StaticText2 = Place<QLabel>(GroupBox2, "StaticText2", {8, 18, 62, 17});
    StaticText2->setText(QStringLiteral("Get TxPWR"));
    StaticText2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Edit2 = PlaceEdit(GroupBox2, "Edit2", {72, 15, 57, 21}, HeaderMaxLength);
    CheckBox1 = Place<QCheckBox>(GroupBox2, "CheckBox1", {136, 16, 121, 18});
    CheckBox1->setText(QStringLiteral("Same as  Set TxPWR"));
    Edit1 = PlaceEdit(GroupBox2, "Edit1", {264, 15, 57, 21}, HeaderMaxLength);
    Edit1->setAccessibleName(QStringLiteral("Set TxPWR"));
    auto* Label2 = PlaceFitted<QLabel>(GroupBox2, "Label2", {8, 48}, QStringLiteral("Answer Length"));
    Edit3 = PlaceEdit(GroupBox2, "Edit3", {88, 44, 33, 21}, AnswerLengthMaxLength);
    auto* Label1 = PlaceFitted<QLabel>(GroupBox2, "Label1", {128, 48}, QStringLiteral("End symbol"));
    Edit4 = PlaceEdit(GroupBox2, "Edit4", {192, 44, 17, 21}, TerminatorMaxLength);
    StaticText2->setBuddy(Edit2);
    Label2->setBuddy(Edit3);
    Label1->setBuddy(Edit4);
    CheckBox2 = Place<QCheckBox>(GroupBox2, "CheckBox2", {216, 46, 117, 18});
    CheckBox2->setText(QStringLiteral("Server's control"));
    CheckBox2->setAccessibleName(QStringLiteral("Power through the rig server's own control"));
    CheckBox2->setToolTip(ServerPowerToolTip());

    auto* GroupBox3 = Place<QGroupBox>(this, "GroupBox3", {8, 80, 337, 57});
    GroupBox3->setTitle(QStringLiteral("Set Power buttons value"));
    for (int tag = 1; tag <= PowerButtonValues::Count; ++tag) {
        const std::string name = "Edit" + std::to_string(tag + 4);
        QLineEdit* edit =
            PlaceEdit(GroupBox3, name.c_str(), {8 + (tag - 1) * 40, 16, 25, 21}, WattsMaxLength);
        edit->setProperty(TagProperty, tag);
        edit->setAccessibleName(QStringLiteral("Power button %1, watts").arg(tag));
        powerEdits_.at(static_cast<std::size_t>(tag - 1)) = edit;
    }
    PlaceFitted<QLabel>(GroupBox3, "Label4", {280, 20}, QStringLiteral("Watts"));

    auto* GroupBox1 = Place<QGroupBox>(this, "GroupBox1", {8, 144, 193, 65});
    GroupBox1->setTitle(QStringLiteral("Split Command when VFO-B is active"));
    RadioButton1 =
        PlaceFitted<QRadioButton>(GroupBox1, "RadioButton1", {16, 16}, QStringLiteral("Send normal"));
    RadioButton2 =
        PlaceFitted<QRadioButton>(GroupBox1, "RadioButton2", {16, 40}, QStringLiteral("Send inverted"));

    auto* Label5 = Place<QLabel>(this, "Label5", {224, 144, 113, 13});
    Label5->setText(QStringLiteral("Tarvex Version 1.01"));
    auto* Label6 = Place<QLabel>(this, "Label6", {224, 160, 105, 17});
    Label6->setText(QStringLiteral("Tarvex contributors"));
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);

    Button1 = PlaceButton(this, "Button1", {208, 184, 65, 25}, QStringLiteral("Ok"));
    Button2 = PlaceButton(this, "Button2", {280, 184, 65, 25}, QStringLiteral("Cancel"));
    // Enter presses Ok unless another button has the focus; Escape is Cancel.
    Button1->setDefault(true);
}

// Groups are not focus stops in Qt; this is the order of their focusable controls.
void TForm2::SetTabOrder() {
    std::vector<QWidget*> chain{RadioButton1, RadioButton2, Edit2,     Edit1,   Edit3,
                                CheckBox1,    Edit4,        CheckBox2, Button1, Button2};
    chain.insert(chain.end(), powerEdits_.begin(), powerEdits_.end());
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TForm2::Present() {
    show();
    raise();
    activateWindow();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window system restoring the dialog, not the program showing it.
    if (!event->spontaneous())
        FormShow();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Enter presses Ok as a click does: the field is left first, so that a power edit is validated.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && qobject_cast<QPushButton*>(focusWidget()) == nullptr)
        Button1->setFocus(Qt::OtherFocusReason);
    QDialog::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Only the power edits are watched. Focus that leaves with the whole window or for a popup menu has not
    // left the field.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* edit = static_cast<QLineEdit*>(watched);
            RunReportingErrors([this, edit] { ValidatePwrField(edit); }, reportError_);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::FormShow() {
    ShowUncut(Edit2, HeaderMaxLength, settings_.GetHeader);
    ShowUncut(Edit1, HeaderMaxLength, settings_.SetHeader);
    CheckBox1->setChecked(Edit1->text() == Edit2->text());
    ShowUncut(Edit3, AnswerLengthMaxLength, std::to_string(settings_.StrLen));
    ShowUncut(Edit4, TerminatorMaxLength, settings_.Terminator);
    CheckBox2->setChecked(settings_.Mode == PowerMode::Server);
    (settings_.Inverted ? RadioButton2 : RadioButton1)->setChecked(true);
    for (QLineEdit* edit : powerEdits_)
        ShowUncut(edit, WattsMaxLength, settings_.PButton[TagOf(edit)]);
    UpdateFields();
}

void TForm2::UpdateFields() {
    const bool sameHeader = CheckBox1->isChecked();
    Edit1->setReadOnly(sameHeader);
    QPalette colours = Edit1->palette();
    colours.setColor(QPalette::Base, sameHeader ? InactiveCaptionColour : palette().color(QPalette::Base));
    Edit1->setPalette(colours);
    if (sameHeader)
        ShowUncut(Edit1, HeaderMaxLength, Edit2->text());
}

void TForm2::CheckBox1Click() {
    UpdateFields();
}

void TForm2::ValidatePwrField(QLineEdit* edit) {
    if (!TryStrToInt(TextOf(edit)))
        ShowUncut(edit, WattsMaxLength, settings_.PButton[TagOf(edit)]);

    PowerButtonValues values;
    for (const QLineEdit* powerEdit : powerEdits_)
        values[TagOf(powerEdit)] = TextOf(powerEdit);
    OrderPowerButtonValues(values);
    for (QLineEdit* powerEdit : powerEdits_)
        ShowUncut(powerEdit, WattsMaxLength, values[TagOf(powerEdit)]);
}

void TForm2::Button1Click() {
    settings_.GetHeader = TextOf(Edit2);
    settings_.SetHeader = TextOf(Edit1);
    settings_.StrLen = StrToInt(TextOf(Edit3));
    settings_.Terminator = TextOf(Edit4);
    settings_.Mode = CheckBox2->isChecked() ? PowerMode::Server : PowerMode::RawCat;
    settings_.Inverted = RadioButton2->isChecked();
    for (const QLineEdit* edit : powerEdits_)
        settings_.PButton[TagOf(edit)] = TextOf(edit);
    showPowerMeter_();
    accept();
}

void TForm2::Button2Click() {
    reject();
}

} // namespace tarvex
