/*
 * Builds the panel inside a client widget at fixed pixel positions. CreatePanelControls makes the
 * bar, the buttons and the labels through the Add helpers, gives the bar and buttons their spoken
 * names, and finally chains the focusable controls into a tab order. The client is the Qt parent
 * and owns the controls, so the returned pointers are valid no longer than it lives. The colour
 * and name setters at the end serve the construction here and can be called later for a change.
 */
#include "app/PanelLayout.h"

#include "panel/SpokenReadout.h"
#include "resources/Resources.h"

#include <QFont>
#include <QPalette>
#include <vector>

namespace tarvex {

namespace {

// "Segoe UI" where it exists; elsewhere a sans font of similar build.
QFont UiFont(bool bold) {
    // Sizes are in pixels, not points, so the text keeps its proportion to the fixed pixel boxes
    // whatever the screen's DPI.
    QFont font;
    font.setFamilies({"Segoe UI", "Liberation Sans", "DejaVu Sans"});
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

// The family may not be registered yet when this runs; Qt then substitutes another font, and
// PanelLabel fits its text again once the font database changes.
QFont ReadoutFont(int pixelSize) {
    QFont font(LcdFontFamily);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QPushButton* AddButton(QWidget& client, const char* name, const QString& caption, QRect place, int tag) {
    auto* button = new PanelButton(caption, &client);
    // The name is copied into the object here, so the caller may pass a pointer into a temporary
    // string.
    button->setObjectName(name);
    button->setProperty(TagProperty, tag);
    button->setGeometry(place);
    button->setFont(UiFont(false));
    return button;
}

// One label's design values. The alignment is horizontal only, as AddLabel adds the vertical part,
// and comes last so that most labels can leave it out.
struct LabelDesign {
    const char* name;
    const char* text;
    QRect place;
    QFont font;
    PanelColour textColour;
    Qt::Alignment alignment = Qt::AlignLeft;
};

PanelLabel* AddLabel(QWidget& client, const LabelDesign& design) {
    auto* label = new PanelLabel(design.font, &client);
    label->setObjectName(design.name);
    // The geometry must be set before ShowText, which fits the font to the box the label has at
    // that moment.
    label->setGeometry(design.place);
    label->ShowText(design.text);
    // AlignTop replaces QLabel's vertical centring; the fit measures the text from the top of the
    // box.
    label->setAlignment(design.alignment | Qt::AlignTop);
    // A child widget does not paint its Window colour by itself, so without this the black set
    // below would not be filled in.
    label->setAutoFillBackground(true);
    SetBackgroundColour(*label, ToQColor(PanelColour::Black));
    SetTextColour(*label, ToQColor(design.textColour));
    return label;
}

} // namespace

PanelControls CreatePanelControls(QWidget& client) {
    client.setFixedSize(PanelClientSize);
    client.setAutoFillBackground(true);
    SetBackgroundColour(client, ToQColor(PanelColour::Black));

    PanelControls controls{};
    controls.ProgressBar1 = new PowerBar(&client);
    controls.ProgressBar1->setObjectName("ProgressBar1");
    controls.ProgressBar1->setGeometry(0, 0, 281, 9);
    controls.ProgressBar1->setRange(0, 10000);
    controls.ProgressBar1->setValue(0);
    controls.ProgressBar1->setTextVisible(false);
    controls.ProgressBar1->setToolTip("Hint");
    controls.ProgressBar1->setAccessibleName("Transmit power");

    const std::array<const char*, 7> powerCaptions{"5W", "10W", "20W", "40W", "60W", "80W", "100W"};
    for (int tag = 1; tag <= 7; ++tag) {
        const auto index = static_cast<std::size_t>(tag - 1);
        const QString name = QString("Button%1").arg(tag);
        // Neighbours share one pixel column: the buttons are 41 wide but 40 apart. Tag 7 starts at
        // 240 and ends at 281, exactly the client's width.
        controls.powerButtons[index] = AddButton(client, name.toLatin1().constData(), powerCaptions[index],
                                                 QRect(40 * (tag - 1), 8, 41, 17), tag);
        // Drops the "W" before the name is made, so "100W" is passed on as "100".
        SetSpokenName(*controls.powerButtons[index],
                      PowerButtonName(QString(powerCaptions[index]).chopped(1).toStdString()));
    }

    // The order must match StepDeltas, because the loop below pairs them by index: Button8 goes
    // with -1000 and Button11 with 1000. The row ends at 56 + 17 = 73, the client's height.
    controls.stepButtons = {
        AddButton(client, "Button8", "<< -1kHz", QRect(0, 56, 73, 17), 0),
        AddButton(client, "Button9", "< -100 Hz", QRect(72, 56, 65, 17), 0),
        AddButton(client, "Button10", "100Hz+ >", QRect(136, 56, 73, 17), 0),
        AddButton(client, "Button11", "1kHz+ >>", QRect(208, 56, 73, 17), 0),
    };
    for (std::size_t i = 0; i < StepDeltas.size(); ++i)
        SetSpokenName(*controls.stepButtons[i], StepButtonName(StepDeltas[i]));

    // Created in the design's order, which is also their stacking order where they overlap.
    controls.Label1 =
        AddLabel(client, {"Label1", "SPLIT", QRect(164, 25, 28, 13), UiFont(true), PanelColour::Lime});
    controls.Label7 = AddLabel(
        client, {"Label7", "Split +Status", QRect(200, 27, 81, 9), ReadoutFont(11), PanelColour::Lime});
    controls.Label2 =
        AddLabel(client, {"Label2", "2F.req.nA", QRect(40, 30, 118, 25), ReadoutFont(29), PanelColour::Lime});
    controls.Label6 = AddLabel(client, {"Label6", "2F.req.nB", QRect(200, 38, 81, 17), ReadoutFont(19),
                                        PanelColour::Lime, Qt::AlignHCenter});
    controls.Label3 =
        AddLabel(client, {"Label3", "VFO-A", QRect(0, 43, 33, 13), UiFont(true), PanelColour::White});
    controls.Label8 =
        AddLabel(client, {"Label8", "VFO-B", QRect(164, 43, 32, 13), UiFont(true), PanelColour::Red});

    // Top to bottom, left to right; the readouts only by Tab, so that a click does not move the focus.
    std::vector<QWidget*> focusOrder{controls.ProgressBar1};
    for (QPushButton* button : controls.powerButtons)
        focusOrder.push_back(button);
    for (PanelLabel* readout : {controls.Label2, controls.Label7, controls.Label6}) {
        // A QLabel takes no focus by default, so without this Tab would skip the readout.
        readout->setFocusPolicy(Qt::TabFocus);
        focusOrder.push_back(readout);
    }
    for (QPushButton* button : controls.stepButtons)
        focusOrder.push_back(button);
    // Each call places one widget right after its predecessor, so the pairs must be linked from
    // front to back. Left alone, Tab would follow the order of creation and reach the step buttons
    // before the readouts.
    for (std::size_t i = 1; i < focusOrder.size(); ++i)
        QWidget::setTabOrder(focusOrder[i - 1], focusOrder[i]);
    return controls;
}

QColor ToQColor(PanelColour colour) {
    // fromRgb ignores the alpha byte, so the colour is opaque even when the enum's top byte is
    // zero.
    return QColor::fromRgb(static_cast<QRgb>(colour));
}

// Changes one role in a copy of the palette and sets it back, so a background set earlier is kept.
void SetTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

// Shows on a child widget only if it fills its background automatically, as the labels here do.
void SetBackgroundColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
}

void SetSpokenName(QWidget& widget, const std::string& name) {
    const QString spoken = QString::fromStdString(name);
    if (widget.accessibleName() != spoken)
        widget.setAccessibleName(spoken);
}

} // namespace tarvex
