#pragma once

// The family look shared by every window: the warm background, Verdana 8 pt, the title panel with the
// software code in large grey type and a description line under it, and flat buttons with a picture.

#include <QIcon>
#include <QPushButton>
#include <QString>

class QLabel;
class QWidget;

namespace FormStyle {

// Background colour, font and a fixed client area of width x height pixels; centred on the screen.
void applyFixedForm(QWidget *form, int width, int height);
void applyForm(QWidget *form);
// The look for the whole application, set once at start so that every window inherits it.
void applyApplicationLook();
void centreOnScreen(QWidget *form);

struct TitlePanel {
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
};
// L_SW_Code at (16, 8), L_SW_Desc at (16, 42); the description's text is left to the caller.
TitlePanel addTitlePanel(QWidget *form, const QString &softwareCode);

QLabel *addLabel(QWidget *parent, const char *objectName, int left, int top);
void setTextColour(QWidget *widget, const QColor &colour);

// A flat button with a picture at its left and hot-track colours.
class FlatButton : public QPushButton {
public:
    explicit FlatButton(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

QPushButton *addFlatButton(QWidget *parent, const char *objectName, int left, int top, int width, int height,
                           const QIcon &icon = {});

// Simple drawn pictures for the buttons, so the program needs no image files.
enum class Glyph {
    New,
    Open,
    Settings,
    Document,
    Upload,
    Info,
    Options,
    Close,
    Ok,
    Cancel,
    Next,
    Previous,
    Ping,
    Devices
};
QIcon glyph(Glyph kind, int size = 32);

} // namespace FormStyle
